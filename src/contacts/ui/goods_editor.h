#pragma once

#include <QDialog>

#include "contacts/goods.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace platform {
class MessageSink;
}

namespace contacts::ui {

// The details of one article (form Tfrm_GoodInfo). The short code follows
// the name; the price fields take digits and "." only.
class GoodsEditor : public QDialog {
    Q_OBJECT

public:
    GoodsEditor(QSqlDatabase db, platform::MessageSink& sink, QWidget* parent = nullptr);

    void setArticle(const Article& a);
    Article article() const;

    // "保  存(&S)": true when a row was written.
    bool btSaveClick();
    void btClearClick();  // "置  空(&N)"
    void btCopyClick();   // "副  本(&C)"

signals:
    void saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit(const char* name);

    GoodsStore store_;
    platform::MessageSink& sink_;
    QLineEdit* edtID_;
    QLineEdit* edtName_;
    QLineEdit* edtInputCode_;
    QLineEdit* edtBrand_;
    QLineEdit* edtIdenty_;
    QComboBox* cbUnit_;
    QLineEdit* edtPrice_;
    QLineEdit* edtSpecPrice_;
    QLineEdit* edtRemark_;
    QComboBox* cbClassify_;
    QCheckBox* ckContinueAdd_;
};

}  // namespace contacts::ui
