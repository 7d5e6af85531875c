#pragma once

#include <QDialog>
#include <QHash>

#include "contacts/person.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace contacts {

struct ContactServices;

// The editor of one contact: every field of the record, insert or update
// decided by the identifier it shows.
// The form Tfrm_PersonInfo.
class ContactEditor : public QDialog {
    Q_OBJECT
public:
    explicit ContactEditor(ContactServices& services, QWidget* parent = nullptr);
    ~ContactEditor() override;

    // "重 填": every field empty, identifier and country included.
    void clearFields();
    // Fills every control from the stored row; false when there is none.
    bool loadPerson(int id);
    // A bill's party over the editor: its non-empty fields (not the
    // identity, code, group or remark) and its unit type.
    void takeBillParty(const TPerson& party);
    // The record the controls describe.
    TPerson toPerson() const;
    int shownId() const;
    void setUnitType(const QString& unitType);
    void setGroup(const QString& group);

    // "保  存": true when the record was stored.
    bool btSaveClick();
    void btSaveCloseClick();
    void btMutiAcountClick();
    void edtTownExit();

signals:
    void saved(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QLineEdit* lineOf(QWidget* w) const;
    QString textOf(const char* name) const;
    void setTextOf(const char* name, const QString& text);
    void refillCities();
    void onEnter(QWidget* w);

    ContactServices& s_;
    QHash<QString, QWidget*> fields_;   // objectName -> control
    QHash<QWidget*, QString> enterTo_;  // control -> objectName Enter moves to
    QLabel* edtID_;
    QComboBox* cbAcountType_;
    QComboBox* edtCountry_;
    QComboBox* edtProvince_;
    QComboBox* edtCity_;
    QComboBox* edtTown_;
    QComboBox* edtGroup_;
    QPlainTextEdit* edtAddress_;
    QPushButton* btSave_;
    QPushButton* btMutiAcount_;
    QCheckBox* ckContinueAdd_;
    QLabel* lbTips_;
    bool provincesFilled_ = false;
};

}  // namespace contacts
