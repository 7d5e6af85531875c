/*
 * A dialog for maintaining province and city codes: a combo box of provinces fills a list of that
 * province's cities, and a hidden input panel handles adding a city or changing the selected one.
 * Lookups reads provinces and cities, and ProvinceEditor carries out add, change and remove and
 * answers with a Result. Opening the panel sets mode_ and disables the combo box, the city list
 * and the button row until OK succeeds or Cancel closes it, so only one edit is open at a time.
 * After each successful edit the provinces are reloaded with the one just used kept selected, and
 * the city list is rebuilt, which clears the selection.
 */
#include "shell/ui/province_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/message_box_sink.h"

namespace shell {

namespace {
// The objectName lets callers and tests find each button by name.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

// With no sink given, the dialog makes its own MessageBoxSink over itself. ownSink_ is declared
// before sink_, so it already exists when sink_ takes its pointer. editor_ reports through that
// same sink.
ProvinceWindow::ProvinceWindow(store::Database& db, platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      lookups_(db),
      editor_(db, *sink_) {
    setObjectName(QStringLiteral("TfrmSsSet"));
    setWindowTitle(QStringLiteral("省市代码设置"));
    cbProvince_ = new QComboBox(this);
    cbProvince_->setObjectName(QStringLiteral("cbProvince"));
    lvCity_ = new QListWidget(this);
    lvCity_->setObjectName(QStringLiteral("lvCity"));
    lvCity_->setFlow(QListView::TopToBottom);
    lvCity_->setViewMode(QListView::ListMode);
    lvCity_->setWrapping(true);  // cities flow over two columns
    lvCity_->setResizeMode(QListView::Adjust);
    lbSelected_ = new QLabel(QStringLiteral("当前选中："), this);
    lbSelected_->setObjectName(QStringLiteral("lbSelected"));

    buttons_ = new QWidget(this);
    auto* bl = new QHBoxLayout(buttons_);
    bl->setContentsMargins(0, 0, 0, 0);
    auto* btAdd = button("btAdd", QStringLiteral("添 加"), buttons_);
    auto* btModify = button("btModify", QStringLiteral("修 改"), buttons_);
    auto* btDelete = button("btDelete", QStringLiteral("删 除"), buttons_);
    auto* btExit = button("btExit", QStringLiteral("退 出(&X)"), buttons_);
    for (QPushButton* b : {btAdd, btModify, btDelete, btExit}) bl->addWidget(b);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("pnlInput"));
    edtProvince_ = new QLineEdit(panel_);
    edtProvince_->setObjectName(QStringLiteral("edtProvince"));
    edtCity_ = new QLineEdit(panel_);
    edtCity_->setObjectName(QStringLiteral("edtCity"));
    auto* btOK = button("btOK", QStringLiteral("确 定"), panel_);
    auto* btCancel = button("btCancel", QStringLiteral("取 消"), panel_);
    auto* pf = new QFormLayout(panel_);
    pf->addRow(QStringLiteral("输入省（直辖市）："), edtProvince_);
    pf->addRow(QStringLiteral("输入新的市（县）："), edtCity_);
    auto* pb = new QHBoxLayout;
    pb->addStretch();
    pb->addWidget(btOK);
    pb->addWidget(btCancel);
    pf->addRow(pb);
    // The input panel stays hidden until openPanel() shows it.
    panel_->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("省(直辖市)："), cbProvince_);
    form->addRow(QStringLiteral("市(县)："), lvCity_);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(lbSelected_);
    lay->addWidget(buttons_);
    lay->addWidget(panel_);
    resize(420, 460);

    // A new province rebuilds the city list. reload() and btOKClick() block this signal while they
    // refill the combo box, then call loadCities() once themselves.
    connect(cbProvince_, &QComboBox::currentIndexChanged, this, &ProvinceWindow::loadCities);
    connect(lvCity_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* it) {
        // The text is trimmed to drop the space that loadCities() puts before each city. A null
        // item, as when the list is cleared, empties the selection.
        selectedCity_ = it ? it->text().trimmed() : QString();
        lbSelected_->setText(QStringLiteral("当前选中：") + selectedCity_);
    });
    connect(btAdd, &QPushButton::clicked, this, &ProvinceWindow::btAddClick);
    connect(btModify, &QPushButton::clicked, this, &ProvinceWindow::btModifyClick);
    connect(btDelete, &QPushButton::clicked, this, &ProvinceWindow::btDeleteClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(btOK, &QPushButton::clicked, this, &ProvinceWindow::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &ProvinceWindow::btCancelClick);
    // Pressing Enter in the city field acts like OK.
    connect(edtCity_, &QLineEdit::returnPressed, this, &ProvinceWindow::btOKClick);
}

ProvinceWindow::~ProvinceWindow() = default;

void ProvinceWindow::showEvent(QShowEvent* e) {
    // The dialog is centred horizontally on its screen at y 100, and it reloads on every showing,
    // so a reused dialog picks up data changed since it was last open.
    if (const QScreen* s = screen()) move(s->availableGeometry().x() + (s->availableGeometry().width() - width()) / 2, 100);
    reload();
    QDialog::showEvent(e);
}

void ProvinceWindow::reload() {
    const QString keep = cbProvince_->currentText();
    const QSignalBlocker block(cbProvince_);
    cbProvince_->clear();
    cbProvince_->addItems(lookups_.loadProvinces());
    const int at = cbProvince_->findText(keep);
    // The previous province stays selected if it still exists. Otherwise the first one is
    // selected, or index -1 when there are no provinces at all.
    cbProvince_->setCurrentIndex(at >= 0 ? at : (cbProvince_->count() ? 0 : -1));
    // This call is needed because the blocked combo box sent no currentIndexChanged.
    loadCities();
}

void ProvinceWindow::loadCities() {
    lvCity_->clear();
    selectedCity_.clear();
    lbSelected_->setText(QStringLiteral("当前选中："));
    for (const QString& c : lookups_.loadCitysByProvince(cbProvince_->currentText()))
        lvCity_->addItem(u' ' + c);
}

void ProvinceWindow::openPanel(Mode m) {
    mode_ = m;
    edtProvince_->setText(cbProvince_->currentText());
    // The province field starts with the current province and may be overwritten with a new one.
    // Add starts with an empty city field; Change starts with the selected city so it can be
    // edited.
    edtCity_->setText(m == Mode::Change ? selectedCity_ : QString());
    // The list and the combo box are disabled so the selection that Change relies on cannot move
    // while the panel is open.
    buttons_->setEnabled(false);
    cbProvince_->setEnabled(false);
    lvCity_->setEnabled(false);
    panel_->show();
    edtCity_->setFocus();
}

void ProvinceWindow::closePanel() {
    mode_ = Mode::None;
    panel_->hide();
    buttons_->setEnabled(true);
    cbProvince_->setEnabled(true);
    lvCity_->setEnabled(true);
}

void ProvinceWindow::btAddClick() { openPanel(Mode::Add); }

void ProvinceWindow::btModifyClick() {
    // Change needs a selected city. Without one, the user is only told and the panel stays shut.
    if (selectedCity_.isEmpty()) {
        sink_->inform(QStringLiteral("请先选中要修改的市(县)！"), QStringLiteral("提示"));
        return;
    }
    openPanel(Mode::Change);
}

void ProvinceWindow::btOKClick() {
    const QString province = cbProvince_->currentText();
    ProvinceEditor::Result r;
    // For Add, an Exists or Refused result keeps the panel open with the city field focused for
    // another try. For Change, only Refused keeps it open. With no mode set, OK does nothing.
    if (mode_ == Mode::Add) {
        r = editor_.add(edtProvince_->text(), edtCity_->text());
        if (r == ProvinceEditor::Result::Exists || r == ProvinceEditor::Result::Refused) {
            edtCity_->setFocus();
            return;
        }
    } else if (mode_ == Mode::Change) {
        r = editor_.change(province, selectedCity_, edtProvince_->text(), edtCity_->text());
        if (r == ProvinceEditor::Result::Refused) return;
    } else {
        return;
    }
    // The province just used stays selected, a new one included.
    const QString keep = mode_ == Mode::Add ? edtProvince_->text().trimmed() : province;
    closePanel();
    {
        const QSignalBlocker block(cbProvince_);
        cbProvince_->clear();
        cbProvince_->addItems(lookups_.loadProvinces());
        // If the kept name is not found, std::max falls back to index 0, the first province.
        cbProvince_->setCurrentIndex(std::max(0, cbProvince_->findText(keep)));
    }
    // This call is needed because the signal was blocked during the refill.
    loadCities();
}

void ProvinceWindow::btCancelClick() { closePanel(); }

void ProvinceWindow::btDeleteClick() {
    // On any result other than Done, both lists stay exactly as they are.
    if (editor_.remove(cbProvince_->currentText(), selectedCity_) == ProvinceEditor::Result::Done) {
        const QString keep = cbProvince_->currentText();
        reload();
        if (cbProvince_->findText(keep) < 0) cbProvince_->setCurrentIndex(cbProvince_->count() ? 0 : -1);
    }
}

}  // namespace shell
