/*
 * Functions that other windows use to reach the address book. The two pickers build an
 * AddressBookWindow on the stack in pick mode, run it modally and read its result after exec
 * returns. editPersonFromBill saves a bill's party either directly or through a modal
 * ContactEditor. PersonManageLauncher keeps one management window alive across calls.
 */
#include "contacts/ui/address_book.h"

#include <algorithm>

#include "contacts/person_store.h"
#include "contacts/ui/contact_editor.h"
#include "contacts/ui/address_book_window.h"
#include "platform/message_sink.h"

namespace contacts {

namespace {

void openPicker(AddressBookWindow& w, const QString& unitType, const QString& title) {
    w.setTitle(title);
    w.setPickMode(true);
    // Any other unit type, including an empty one, shows the whole list.
    if (unitType == kOtherUnit || unitType == kOwnUnit) w.showUnitType(unitType);
    else w.showAll();
    w.exec();
}

}  // namespace

// The window lives on the stack, so picked() is read before it is destroyed.
std::optional<TPerson> fetchOnePerson(ContactServices& services, QWidget* parent, const QString& unitType,
                                      const QString& title) {
    AddressBookWindow w(services, parent);
    openPicker(w, unitType, title);
    return w.picked();
}

std::vector<TPerson> fetchPersons(ContactServices& services, QWidget* parent, const QString& unitType,
                                  const QString& title) {
    AddressBookWindow w(services, parent);
    openPicker(w, unitType, title);
    // Contacts come in the order selectedPersons gives them; rows that fail to load are left out.
    std::vector<TPerson> out = w.selectedPersons();
    // A double-click picks its row even when a Ctrl-click took it out of the selection.
    if (const auto p = w.picked(); p && std::none_of(out.begin(), out.end(), [&](const TPerson& o) { return o.ID == p->ID; }))
        out.push_back(*p);
    return out;
}

int editPersonFromBill(ContactServices& services, QWidget* parent, const TPerson& party) {
    // A party with a positive ID skips the editor. savePerson updates that row, or inserts a new
    // one if the ID is no longer stored, and the ID returned is the one actually saved.
    PersonStore store(*services.db);
    if (party.ID > 0) {
        TPerson p = party;
        QString why;
        if (store.savePerson(p, &why) < 0) {
            services.sink->error(QStringLiteral("添加更新失败，Error=") + why);
            return 0;
        }
        return p.ID;
    }
    ContactEditor editor(services, parent);
    editor.clearFields();
    // A matching entry is loaded before takeBillParty, so the editor starts from the stored
    // contact rather than empty fields.
    if (const auto match = store.findBillParty(party)) editor.loadPerson(match->ID);
    editor.takeBillParty(party);
    int saved = 0;
    // saved stays 0 unless the editor emits saved. The lambda refers to a local variable and is
    // used only while exec blocks.
    QObject::connect(&editor, &ContactEditor::saved, [&saved](int id) { saved = id; });
    editor.exec();
    return saved;
}

// QPointer becomes null when the window is destroyed, so the next call creates a new window; only
// the parent given at creation is used.
AddressBookWindow* PersonManageLauncher::ensure(QWidget* parent) {
    if (!window_) window_ = new AddressBookWindow(s_, parent);
    return window_;
}

void PersonManageLauncher::openAll(QWidget* parent) {
    AddressBookWindow* w = ensure(parent);
    w->showAll();
    w->exec();
}

void PersonManageLauncher::openUnitType(QWidget* parent, const QString& unitType) {
    AddressBookWindow* w = ensure(parent);
    w->showUnitType(unitType);
    w->exec();
}

}  // namespace contacts
