/*
 * Two modal dialogs let the user pick the bill printer and then tune print offsets for every
 * template. PrinterBindingWindow lists printers from the context callback and preselects the one
 * stored under DefaultPrinter. It saves a new choice and calls setDefaultPrinter; its second
 * button opens PrinterParamWindow for the chosen printer and closes itself once that dialog
 * returns. PrinterParamWindow shows read-only preset values for a known model and copies them into
 * editable fields when the user picks a model. Apply writes the offsets to every template through
 * CalibrationStore and then records the choice in the user ini. Both windows send every message
 * through the context's sink or, when it is null, through a message-box sink they own.
 */
#include "printing/ui/printer_binding_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/message_sink.h"
#include "platform/ui/message_box_sink.h"
#include "printing/calibration.h"
#include "store/database.h"
#include "store/settings.h"

namespace printing::ui {

namespace {

// Title passed with every message the two windows show.
const QString kHint = QStringLiteral("提示");
// Settings key under which the bound printer's name is stored and read back.
const QString kDefaultPrinter = QStringLiteral("DefaultPrinter");

// Heading label: the widget's own font made four points larger and bold.
QLabel* title(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A picture named in Config.ini, relative to the program folder; a name
// that climbs out of the folder is not followed.
QString presetPicturePath(const QString& runPath, const QString& relative) {
    // Backslashes become slashes first, so both separators are split the same way. An empty name,
    // an absolute name or any name with a ".." segment yields an empty path, which loadAPrinter
    // treats as no picture. Example: "pics\a.png" gives runPath/pics/a.png, while
    // "pics/../../x.png" gives an empty path.
    QString rel = relative.trimmed();
    rel.replace(u'\\', u'/');
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) || rel.split(u'/').contains(QStringLiteral(".."))) return {};
    return QDir(runPath).filePath(rel);
}

// Offset field in the 0.1 mm unit its label shows. The validator accepts an optional minus and at
// most five digits, so "-12345" can be typed but "123456" cannot. An empty field and a lone "-"
// also pass and are left to readField at apply time.
QLineEdit* offsetField(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,5}")), e));
    e->setMaximumWidth(80);
    return e;
}

// Direction choice with two items. Index -1 leaves it with no selection and empty text until a
// preset or a saved use sets it. An editable box accepts any typed text, which btApplyClick checks
// with directionCode.
QComboBox* directionBox(QWidget* parent, const char* name, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    c->setCurrentIndex(-1);
    return c;
}

}  // namespace

// --- binding window ------------------------------------------------------------

PrinterBindingWindow::PrinterBindingWindow(const PrinterBindingContext& context, QWidget* parent)
    : QDialog(parent),
      ctx_(context),
      ownSink_(context.sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(context.sink ? context.sink : ownSink_.get()) {
    // sink_ is set in the initializer list from ownSink_, which works because ownSink_ is declared
    // before sink_. Either the context's sink or the owned one is used, so sink_ is never null.
    setObjectName(QStringLiteral("TfmLockPrinter"));
    setWindowTitle(QStringLiteral("固定票据打印机"));
    setModal(true);
    cbPrinters_ = new QComboBox(this);
    cbPrinters_->setObjectName(QStringLiteral("cbPrinters"));
    cbPrinters_->setEditable(true);
    cbPrinters_->setMinimumWidth(320);
    btLock_ = new QPushButton(QStringLiteral("锁定该打印机为票据打印机"), this);
    btLock_->setObjectName(QStringLiteral("btLock"));
    btShiPei_ = new QPushButton(QStringLiteral("适配打印机整体偏移参数"), this);
    btShiPei_->setObjectName(QStringLiteral("btShiPei"));
    auto* note = new QLabel(QStringLiteral("说明：固定某个票据打印机后，所有的票据打印都会自动选用你所选定的打印机来执行打印任务，"
                                           "除非你打印前手动选择。"),
                            this);
    note->setWordWrap(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(title(this, QStringLiteral("选择固定票据打印机")));
    lay->addWidget(new QLabel(QStringLiteral("选择要固定的票据打印机："), this));
    lay->addWidget(cbPrinters_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btLock_);
    buttons->addWidget(btShiPei_);
    lay->addLayout(buttons);
    lay->addWidget(note);

    // With no printerNames callback the list is empty and the user is told no printer was found.
    // The offset button is then disabled, but typing a name into the editable box can still enable
    // the lock button.
    const QStringList names = ctx_.printerNames ? ctx_.printerNames() : QStringList();
    cbPrinters_->addItems(names);
    if (names.isEmpty()) {
        sink_->inform(QStringLiteral("没有检测到打印机！请安装打印机并重启动本软件！"), kHint);
        btShiPei_->setEnabled(false);
    }
    const QString bound = ctx_.settings ? ctx_.settings->getConfigByname(kDefaultPrinter) : QString();
    // A stored name missing from the list, or no settings at all, gives -1. Nothing is then
    // selected, and the edit text is cleared so no name shows as if chosen.
    const int at = names.indexOf(bound);
    cbPrinters_->setCurrentIndex(at);
    if (at < 0) cbPrinters_->setEditText(QString());
    btLock_->setEnabled(false);

    // Only what the user does in the box enables the lock button.
    auto userChanged = [this] { btLock_->setEnabled(!cbPrinters_->currentText().trimmed().isEmpty()); };
    // activated fires only on a user pick and textEdited only on typing, so the setCurrentIndex
    // and setEditText calls above leave the button disabled.
    connect(cbPrinters_, &QComboBox::activated, this, userChanged);
    connect(cbPrinters_->lineEdit(), &QLineEdit::textEdited, this, userChanged);
    connect(btLock_, &QPushButton::clicked, this, &PrinterBindingWindow::btLockClick);
    connect(btShiPei_, &QPushButton::clicked, this, &PrinterBindingWindow::btShiPeiClick);
}

PrinterBindingWindow::~PrinterBindingWindow() = default;

void PrinterBindingWindow::btLockClick() {
    // The selected or typed text is trimmed, so spaces alone count as no choice.
    const QString name = cbPrinters_->currentText().trimmed();
    if (name.isEmpty()) {
        sink_->inform(QStringLiteral("请选择票据打印机！"), kHint);
        return;
    }
    QString why;
    // Without settings nothing is saved and the error shows with an empty reason. The ini write
    // comes before setDefaultPrinter, so a failed save leaves the running default unchanged too.
    if (!ctx_.settings || !ctx_.settings->setConfigByname(kDefaultPrinter, name, &why)) {
        sink_->error(QStringLiteral("保存失败：") + why, kHint);
        return;
    }
    if (ctx_.setDefaultPrinter) ctx_.setDefaultPrinter(name);
    sink_->inform(QStringLiteral("默认票据打印机设置成功！"), kHint);
}

void PrinterBindingWindow::btShiPeiClick() {
    const QString name = cbPrinters_->currentText().trimmed();
    if (name.isEmpty()) {
        sink_->inform(QStringLiteral("请选择要固定的票据打印机！"), kHint);
        return;
    }
    {
        // Scoped so the parameter dialog is destroyed when exec returns, before this window
        // closes. The binding window closes whether the user applied or exited.
        PrinterParamWindow params(ctx_, name, this);
        params.exec();
    }
    close();
}

// --- parameter window ------------------------------------------------------------

PrinterParamWindow::PrinterParamWindow(const PrinterBindingContext& context, const QString& printerName,
                                       QWidget* parent)
    : QDialog(parent),
      ctx_(context),
      ownSink_(context.sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(context.sink ? context.sink : ownSink_.get()) {
    setObjectName(QStringLiteral("TfrmPrinterParam"));
    setWindowTitle(QStringLiteral("打印机整体偏移参数适配"));
    setModal(true);

    auto* intro = new QLabel(QStringLiteral("不同型号的打印机进纸位置略有不同。先在下面选取与您的打印机相近的型号，"
                                            "按其说明放好挡板，应用到所有单据；\n"
                                            "再打印一张试试，个别单据仍有偏差时，到“打印整体偏移调整”中逐张微调。"),
                            this);
    intro->setWordWrap(true);

    auto* g1 = new QGroupBox(QStringLiteral("1.【选取】系统预置常用可参考的打印机设置 "), this);
    cbWeKnow_ = new QComboBox(g1);
    cbWeKnow_->setObjectName(QStringLiteral("cb_PrintersWeKnow"));
    // The group 1 fields are read-only and their direction box is disabled: they only show the
    // preset chosen in cbWeKnow_.
    edtOX_ = offsetField(g1, "edtOX", true);
    edtOY_ = offsetField(g1, "edtOY", true);
    cbODirection_ = directionBox(g1, "cbODirection", false);
    cbODirection_->setEnabled(false);
    edtOBoard_ = new QLineEdit(g1);
    edtOBoard_->setObjectName(QStringLiteral("edtOBoardPosition"));
    edtOBoard_->setReadOnly(true);
    image_ = new QLabel(g1);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setFixedSize(160, 120);
    image_->setScaledContents(true);
    image_->setFrameShape(QFrame::StyledPanel);
    auto* f1 = new QGridLayout(g1);
    f1->addWidget(new QLabel(QStringLiteral("选择相近的打印机型号："), g1), 0, 0);
    f1->addWidget(cbWeKnow_, 0, 1, 1, 3);
    f1->addWidget(new QLabel(QStringLiteral("打印再向右偏移："), g1), 1, 0);
    f1->addWidget(edtOX_, 1, 1);
    f1->addWidget(new QLabel(QStringLiteral("0.1mm"), g1), 1, 2);
    f1->addWidget(new QLabel(QStringLiteral("打印再向下偏移："), g1), 2, 0);
    f1->addWidget(edtOY_, 2, 1);
    f1->addWidget(new QLabel(QStringLiteral("0.1mm"), g1), 2, 2);
    f1->addWidget(new QLabel(QStringLiteral("打印机方向:"), g1), 3, 0);
    f1->addWidget(cbODirection_, 3, 1);
    f1->addWidget(new QLabel(QStringLiteral("打印机挡板位置说明："), g1), 4, 0);
    f1->addWidget(edtOBoard_, 4, 1, 1, 2);
    f1->addWidget(image_, 1, 3, 4, 1, Qt::AlignRight | Qt::AlignTop);
    f1->setColumnStretch(2, 1);

    auto* g2 = new QGroupBox(QStringLiteral("2.【确认】您选择的适配型号偏移参数调整 "), this);
    cbClient_ = new QComboBox(g2);
    cbClient_->setObjectName(QStringLiteral("cb_PrintersClient"));
    cbClient_->setEditable(true);
    edtUPrinter_ = new QLineEdit(g2);
    edtUPrinter_->setObjectName(QStringLiteral("edtUPrinter"));
    // The group 2 offsets start at "0" and are the values btApplyClick reads. The last saved use
    // below or a later preset pick overwrites them.
    edtUX_ = offsetField(g2, "edtUX", false);
    edtUY_ = offsetField(g2, "edtUY", false);
    edtUX_->setText(QStringLiteral("0"));
    edtUY_->setText(QStringLiteral("0"));
    cbUDirection_ = directionBox(g2, "cbUDirection", true);
    edtUBoard_ = new QLineEdit(g2);
    edtUBoard_->setObjectName(QStringLiteral("edtUBoardPosition"));
    auto* link = new QLabel(QStringLiteral("<a href=\"#\">>>到青岚网站，查找推荐参数</a>"), g2);
    link->setObjectName(QStringLiteral("lbWebLink"));
    // The link is shown only when an openVendorPage callback exists. Clicking it sends the client
    // printer name and versionText as query items to a fixed path.
    link->setVisible(bool(ctx_.openVendorPage));
    connect(link, &QLabel::linkActivated, this, [this] {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("Printer"), cbClient_->currentText());
        q.addQueryItem(QStringLiteral("version"), ctx_.versionText);
        if (ctx_.openVendorPage) ctx_.openVendorPage(QStringLiteral("/customer/printerpos.asp"), q);
    });
    auto* f2 = new QGridLayout(g2);
    f2->addWidget(new QLabel(QStringLiteral("您的票据打印机："), g2), 0, 0);
    f2->addWidget(cbClient_, 0, 1, 1, 2);
    f2->addWidget(new QLabel(QStringLiteral("需要设置的型号："), g2), 1, 0);
    f2->addWidget(edtUPrinter_, 1, 1, 1, 2);
    f2->addWidget(new QLabel(QStringLiteral("打印再向右偏移："), g2), 2, 0);
    f2->addWidget(edtUX_, 2, 1);
    f2->addWidget(new QLabel(QStringLiteral("0.1mm"), g2), 2, 2);
    f2->addWidget(new QLabel(QStringLiteral("打印再向下偏移："), g2), 3, 0);
    f2->addWidget(edtUY_, 3, 1);
    f2->addWidget(new QLabel(QStringLiteral("0.1mm"), g2), 3, 2);
    f2->addWidget(new QLabel(QStringLiteral("打印方向："), g2), 4, 0);
    f2->addWidget(cbUDirection_, 4, 1);
    f2->addWidget(new QLabel(QStringLiteral("打印机挡板位置说明："), g2), 5, 0);
    f2->addWidget(edtUBoard_, 5, 1, 1, 2);
    f2->addWidget(link, 6, 0, 1, 3);

    auto* btApply = new QPushButton(QStringLiteral("3.【应用】到所有单据"), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    auto* btExit = new QPushButton(QStringLiteral("【退出设置】"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btApply);
    buttons->addWidget(btExit);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(title(this, QStringLiteral("打印机偏移适配")));
    lay->addWidget(intro);
    lay->addWidget(g1);
    lay->addWidget(g2);
    lay->addLayout(buttons);
    setMinimumWidth(660);

    // Presets.
    if (ctx_.settings) {
        // Presets come from the user ini. If it lists no models, the box stays empty,
        // setCurrentIndex(0) leaves it at -1 and loadAPrinter gets an empty name. Without
        // settings, the single kNoPresets item makes loadAPrinter skip the lookup.
        PrinterPresets presets(ctx_.settings->userIni());
        cbWeKnow_->addItems(presets.models());
    } else {
        cbWeKnow_->addItem(kNoPresets);
    }
    cbWeKnow_->setCurrentIndex(0);
    loadAPrinter(cbWeKnow_->currentText());

    // The client box lists the system printers but is disabled and set to the printer chosen in
    // the binding window. Being editable, it shows that name even if the list lacks it.
    cbClient_->addItems(ctx_.printerNames ? ctx_.printerNames() : QStringList());
    cbClient_->setCurrentText(printerName);
    cbClient_->setEnabled(false);

    // The model applied last fills the user fields; an offset that is not
    // a whole number stops there, the later fields keep their defaults.
    if (ctx_.settings) {
        const PrinterUse use = PrinterPresets(ctx_.settings->userIni()).lastUse();
        if (!use.model.isEmpty()) {
            edtUPrinter_->setText(use.model);
            edtUBoard_->setText(use.board);
            bool ok = true;
            // Runs over x, then y; an absent value is skipped without stopping the loop. Example:
            // x "12" and y "a" put 12 in the X field, report "a", leave Y at "0" and leave the
            // direction unset. A value of " 7 " is accepted and written as "7".
            for (auto [value, edit] : {std::pair{use.x, edtUX_}, std::pair{use.y, edtUY_}}) {
                if (!ok || !value) continue;
                bool isInt = false;
                value->trimmed().toInt(&isInt);
                if (!isInt) {
                    sink_->error(QStringLiteral("“") + *value + QStringLiteral("”不是有效的整数"), kHint);
                    ok = false;
                    continue;
                }
                edit->setText(value->trimmed());
            }
            if (ok) cbUDirection_->setCurrentText(use.direction);
        }
    }

    // Connected to activated, so only a user pick overwrites the group 2 fields; the first
    // loadAPrinter call above leaves them alone.
    connect(cbWeKnow_, &QComboBox::activated, this, &PrinterParamWindow::cb_PrintersWeKnowChange);
    connect(btApply, &QPushButton::clicked, this, &PrinterParamWindow::btApplyClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::close);
}

PrinterParamWindow::~PrinterParamWindow() = default;

void PrinterParamWindow::loadAPrinter(const QString& model) {
    PrinterPreset p;
    // Starts from a default-constructed PrinterPreset, so with no settings or the kNoPresets item
    // the fields take its default values. A direction that is not one of the two items gives index
    // -1 and clears the box.
    if (ctx_.settings && model != kNoPresets) p = PrinterPresets(ctx_.settings->userIni()).preset(model);
    edtOX_->setText(p.x);
    edtOY_->setText(p.y);
    edtOBoard_->setText(p.board);
    cbODirection_->setCurrentIndex(cbODirection_->findText(p.direction));
    QPixmap pic;
    // The picture is read only when the preset names one and presetPicturePath accepts it.
    // Otherwise the empty pixmap clears any picture left from the previous model.
    if (!p.image.isEmpty() && ctx_.settings) {
        const QString path = presetPicturePath(ctx_.settings->runPath(), p.image);
        // A missing file or one that is not a picture leaves it empty.
        if (!path.isEmpty()) pic = QPixmap::fromImage(QImageReader(path).read());
    }
    image_->setPixmap(pic);
}

// Loads the picked preset and copies every shown value into the editable fields. The model field
// is set to the client printer's name.
void PrinterParamWindow::cb_PrintersWeKnowChange() {
    loadAPrinter(cbWeKnow_->currentText());
    edtUPrinter_->setText(cbClient_->currentText());
    edtUX_->setText(edtOX_->text());
    edtUY_->setText(edtOY_->text());
    cbUDirection_->setCurrentText(cbODirection_->currentText());
    edtUBoard_->setText(edtOBoard_->text());
}

void PrinterParamWindow::btApplyClick() {
    // The board note is read first so the confirmation can show it. Declining stops before any
    // check or write.
    const QString board = edtUBoard_->text();
    if (!sink_->askYesNo(QStringLiteral("你确认对所有单据应用该设置吗？\n请在打印测试前调整好挡板！-") + board,
                         QStringLiteral("确认")))
        return;
    const QString direction = cbUDirection_->currentText();
    if (direction.isEmpty()) {
        sink_->inform(QStringLiteral("请选择打印方向！"), kHint);
        return;
    }
    // An empty direction is refused first, then directionCode must recognise the text. Only
    // whether the code equals "1" reaches the database, as a boolean.
    const auto code = directionCode(direction);
    if (!code) {
        sink_->inform(QStringLiteral("非法的打印方向参数！"), kHint);
        return;
    }
    // Both offsets are checked before anything is written.
    const auto x = readField(edtUX_->text(), kMoveRange);
    const auto y = readField(edtUY_->text(), kMoveRange);
    // When x failed, focus goes to the X field; otherwise y failed and its field gets focus.
    if (!x || !y) {
        sink_->inform(QStringLiteral("偏移量需要输入整数（-3000到3000）！"), kHint);
        (x ? edtUY_ : edtUX_)->setFocus();
        return;
    }
    // The parsed numbers replace the typed text, so the fields show exactly what is written.
    edtUX_->setText(QString::number(*x));
    edtUY_->setText(QString::number(*y));

    // The value stays -1 when there is no database or the second connection fails; otherwise
    // applyToAll's count decides. Any count below one is reported as a failure. The connection
    // object goes out of scope at the end of the block, before any message appears.
    int changed = -1;
    QString why;
    {
        store::Database own;
        if (ctx_.db && own.openSecond(*ctx_.db, &why))
            changed = CalibrationStore(own.db()).applyToAll(*x, *y, *code == QLatin1String("1"), &why);
    }
    if (changed < 1)
        sink_->error(QStringLiteral("应用单据失败！！") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                     kHint);
    else
        sink_->inform(QStringLiteral("应用单据成功！"), kHint);

    // The database result is only reported. The model and printer checks and the ini write below
    // run either way.
    const QString model = edtUPrinter_->text().trimmed();
    if (model.isEmpty()) {
        sink_->inform(QStringLiteral("请输入适配打印机类型名！"), kHint);
        edtUPrinter_->setFocus();
        return;
    }
    const QString printer = cbClient_->currentText();
    if (printer.isEmpty()) {
        sink_->inform(QStringLiteral("请选择你的票据打印机！"), kHint);
        cbClient_->setFocus();
        return;
    }
    // Without settings nothing is recorded, yet the default printer is still set and success is
    // reported.
    if (ctx_.settings) {
        PrinterUse use;
        use.model = model;
        use.printerName = printer;
        use.x = QString::number(*x);
        use.y = QString::number(*y);
        use.direction = direction;
        use.board = board;
        // The saved use is what the constructor reads back through lastUse the next time the
        // dialog opens. Its offsets are stored as the parsed numbers.
        if (!PrinterPresets(ctx_.settings->userIni()).writeUse(use)) {
            sink_->error(QStringLiteral("保存失败：") + ctx_.settings->userIni().lastError(), kHint);
            return;
        }
    }
    // Reached only after a successful save, or when there are no settings. The bound printer
    // becomes the one shown in the disabled client box.
    if (ctx_.setDefaultPrinter) ctx_.setDefaultPrinter(printer);
    sink_->inform(QStringLiteral("配置修改成功！"), kHint);
}

}  // namespace printing::ui
