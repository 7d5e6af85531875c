#pragma once

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include "contacts/person.h"
#include "contacts/ui/contact_services.h"
#include "contacts/ui/address_book_window.h"

class QWidget;

namespace contacts {

// The address book as a picker for bill windows: unit type "往来单位" or
// "我方单位" lists only those (any other value lists all), a non-empty title
// becomes the caption. The picked contact, none when the user closed the
// window without a double-click. The window is destroyed afterwards.
std::optional<TPerson> fetchOnePerson(ContactServices& services, QWidget* parent, const QString& unitType,
                                      const QString& title);

// The address book as a picker of several contacts (the batch list's
// receivers): the contacts selected (Ctrl or Shift for more than one) when
// the window closes, by a double-click or otherwise, in the order they
// were selected. The window is destroyed afterwards.
std::vector<TPerson> fetchPersons(ContactServices& services, QWidget* parent, const QString& unitType,
                                  const QString& title);

// Saves a bill's party to the address book: a party that is a stored
// contact (ID above 0) is saved at once; otherwise the editor opens on the
// matching entry (or empty) with the party's fields filled in. Returns the
// ID stored, 0 when nothing was saved.
int editPersonFromBill(ContactServices& services, QWidget* parent, const TPerson& party);

// The address book for management, created on first use and kept: the main
// window's menu command and its two tool bar buttons.
class PersonManageLauncher {
public:
    explicit PersonManageLauncher(ContactServices& services) : s_(services) {}
    // "全部(&A)": every contact.
    void openAll(QWidget* parent);
    // Only one unit type, on its own tab (the tool bar buttons).
    void openUnitType(QWidget* parent, const QString& unitType);
    AddressBookWindow* window() const { return window_; }

private:
    AddressBookWindow* ensure(QWidget* parent);
    ContactServices& s_;
    QPointer<AddressBookWindow> window_;
};

}  // namespace contacts
