/*
 * Turns a pasted order text into contact fields and hands the contact on. The constructor builds
 * the dialog, and most field lookups go by object name through field(). The usual path runs from
 * the clipboard to pasteClipboard, which checks the GBK length and tidies the text with the user's
 * replacements. btMatchClick then calls recognizeOrderText into fields_, applyFields fills the
 * candidate combo boxes, and applyAddress adjusts the address for the region fields. handOver
 * builds a TPersonKDD from whatever the boxes show at that moment and gives it to the batch list
 * when one is set, or else to the express slip. Checkbox states and the annotation lists come from
 * the express window's settings and database, and each annotation tab is read once and then
 * cached.
 */
#include "batch/ui/address_recognizer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

#include "batch/ui/batch_print_window.h"
#include "batch/user_replacements.h"
#include "bills/express/express_items.h"
#include "bills/express/ui/express_slip_window.h"
#include "platform/gbk.h"
#include "platform/message_sink.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/sql.h"

namespace batch::ui {

using bills::express::ui::ExpressSlipWindow;

namespace {
// Used both as the window title and as the caption of every message box this window shows.
const QString kCaption = QStringLiteral("青岚软件-收发件人资料识别");

// name is the objectName of a result combo box; field() finds the box by that name, so it must
// match the names used elsewhere in this file.
struct FieldDecl {
    const char* name;
    QString label;
};
// The order of the entries is the order of the rows in the result form.
const std::vector<FieldDecl>& fieldDecls() {
    static const std::vector<FieldDecl> d = {
        {"edtCompany", QStringLiteral("单位全称:")}, {"edtName", QStringLiteral("联系人:")},
        {"cbCountry", QStringLiteral("国家:")},      {"edtPhone", QStringLiteral("电话:")},
        {"edtHandset", QStringLiteral("手机:")},     {"edtProvince", QStringLiteral("省:")},
        {"edtCity", QStringLiteral("市/县:")},       {"edtTown", QStringLiteral("镇/区:")},
        {"edtAddress", QStringLiteral("地址:")},     {"edtZipcode", QStringLiteral("邮编:")},
    };
    return d;
}

// Indexed like sources_; sourceChanged and Button2Click pick an entry by the index of the checked
// radio button.
const QString kAnnounce[4] = {
    QStringLiteral("  进入淘宝->已卖出的宝贝->鼠标移动到买主的名字：在提示框中点击【查看收货地址和留言】,复制弹出框里面的内容-粘贴过来。识别率并不能保证100%，请稍加核对~"),
    QStringLiteral("  进入拍拍->已产生的销售->全部卖出的交易->交易详情：复制收货信息，粘贴到上面的输入区"),
    QStringLiteral("  暂时不支持特别对待易趣的收货地址，请用其他地址匹配！"),
    QStringLiteral("  通用地址匹配格式~如有不完善请将你的“收货地址”和问题以邮件反馈给青岚改进。由于软件用户量大请尽量减少电话反馈~"),
};

// Sample texts, one per source, loaded into the memo by Button2Click and then recognised.
const QString kSamples[4] = {
    QStringLiteral("收货地址:陈晓东，13912345678，0755-86543210，广东省 深圳市 南山区 科技园科苑路15号科兴科学园B栋1201，518057"),
    QStringLiteral("林美华 浙江省杭州市西湖区文三路259号昌地火炬大厦1号楼806室 (310012) 13857123456 0571-88123456"),
    QStringLiteral("收货地址:王建国，13600001234，北京市 北京市 朝阳区 建国路88号现代城A座2005室，100022"),
    QStringLiteral("公司:成都锦程商贸有限公司\n姓名:赵丽\n电话:028-85551234\n手机:18980001234\n国家:中国\n省:四川省\n市:成都市\n地址:武侯区人民南路四段12号\n邮编:610041"),
};

// Replaces the candidates and sets the edit text, which need not be among them because the boxes
// are editable; signals are blocked so the refill fires no change handlers.
void setList(QComboBox* c, const QStringList& values, const QString& chosen) {
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(values);
    c->setCurrentText(chosen);
}
}  // namespace

AddressRecognizerWindow::AddressRecognizerWindow(ExpressSlipWindow* express, QWidget* parent)
    : QDialog(parent), express_(express) {
    setObjectName(QStringLiteral("TfrmMatchAddr"));
    setWindowTitle(kCaption);
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);

    auto* input = new QGroupBox(QStringLiteral("需要识别的内容（~不规则地址请手工调整后再行识别~）:"), left);
    auto* il = new QVBoxLayout(input);
    memo_ = new QPlainTextEdit(input);
    memo_->setObjectName(QStringLiteral("memoFrom"));
    // Caps the memo at 1024 characters, not GBK bytes; the blocker stops the shortened text from
    // re-entering this handler.
    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        if (memo_->toPlainText().size() > 1024) {
            const QSignalBlocker block(memo_);
            memo_->setPlainText(memo_->toPlainText().left(1024));
        }
    });
    il->addWidget(memo_, 1);
    auto* srcRow = new QHBoxLayout;
    const char* srcNames[4] = {"ckTaoBaoAddr", "ckPaiPaiAddr", "ckEachNetAddr", "ckOtherAddr"};
    const QString srcCaptions[4] = {QStringLiteral("淘宝收货地址"), QStringLiteral("拍拍收货地址"),
                                    QStringLiteral("易趣收货地址"), QStringLiteral("其他地址")};
    for (int i = 0; i < 4; ++i) {
        sources_[i] = new QRadioButton(srcCaptions[i], input);
        sources_[i]->setObjectName(QLatin1String(srcNames[i]));
        srcRow->addWidget(sources_[i]);
        // toggled fires for the button being unchecked as well as the one being checked, so only
        // the checked one triggers a new recognition.
        connect(sources_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) sourceChanged();
        });
    }
    {
        // The blocker is needed because announce_ does not exist yet, and sourceChanged would use
        // it and run a match on the empty memo.
        const QSignalBlocker block(sources_[0]);
        sources_[0]->setChecked(true);
    }
    il->addLayout(srcRow);
    announce_ = new QLabel(kAnnounce[0], input);
    announce_->setObjectName(QStringLiteral("lbAnounce"));
    announce_->setWordWrap(true);
    il->addWidget(announce_);
    auto* optRow = new QHBoxLayout;
    containPC_ = new QCheckBox(QStringLiteral("含省市"), input);
    containPC_->setObjectName(QStringLiteral("ckContainProviceCity"));
    remarkOpt_ = new QCheckBox(QStringLiteral("附注填充备注"), input);
    remarkOpt_->setObjectName(QStringLiteral("ckRemark"));
    goodsOpt_ = new QCheckBox(QStringLiteral("附注填充物品"), input);
    goodsOpt_->setObjectName(QStringLiteral("ckWPNR"));
    clearCompany_ = new QCheckBox(QStringLiteral("清空单位内容"), input);
    clearCompany_->setObjectName(QStringLiteral("CheckBox1"));
    for (QCheckBox* c : {containPC_, remarkOpt_, goodsOpt_, clearCompany_}) optRow->addWidget(c);
    il->addLayout(optRow);
    auto* btnRow = new QHBoxLayout;
    // autoDefault is off so that pressing Enter in the memo or a combo box does not click one of
    // these buttons.
    auto addButton = [&](QBoxLayout* l, const char* name, const QString& caption, auto fn) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    addButton(btnRow, "btPasteClipboord", QStringLiteral("1.1 粘贴剪切板并识别"), [this] { btPasteClipboordClick(); });
    addButton(btnRow, "btMatch", QStringLiteral("1.2 只识别以上内容>>"), [this] { btMatchClick(); });
    addButton(btnRow, "Button2", QStringLiteral("示例地址格式"), [this] { Button2Click(); });
    il->addLayout(btnRow);
    ll->addWidget(input, 1);

    auto* result = new QGroupBox(QStringLiteral("识别结果"), left);
    auto* form = new QFormLayout(result);
    for (const FieldDecl& d : fieldDecls()) {
        auto* c = new QComboBox(result);
        c->setObjectName(QLatin1String(d.name));
        // Editable with NoInsert: the user can type a value, but the typed text is never added to
        // the candidate list.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        auto* label = new QLabel(d.label, result);
        if (QLatin1String(d.name) == QLatin1String("edtName")) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        label->setBuddy(c);
        form->addRow(label, c);
    }
    // Picking another address candidate reapplies the province/city handling to it.
    connect(field(QStringLiteral("edtAddress")), &QComboBox::activated, this, [this] { applyAddress(); });
    // The filter goes on the combo box and on its line edit, because key and focus events reach
    // either of them.
    field(QStringLiteral("edtName"))->installEventFilter(this);
    field(QStringLiteral("edtName"))->lineEdit()->installEventFilter(this);
    remark_ = new QPlainTextEdit(result);
    remark_->setObjectName(QStringLiteral("edtRemark"));
    // The remark text is what contact() hands over as Goods.
    remark_->setMaximumHeight(48);
    connect(remark_, &QPlainTextEdit::textChanged, this, [this] {
        // Capped at 60 characters; the blocker keeps the shortening from re-entering this handler.
        if (remark_->toPlainText().size() > 60) {
            const QSignalBlocker block(remark_);
            remark_->setPlainText(remark_->toPlainText().left(60));
        }
    });
    form->addRow(QStringLiteral("附注内容:"), remark_);
    ll->addWidget(result);

    auto* handRow = new QHBoxLayout;
    toSender_ = addButton(handRow, "btPasteToFJR", QStringLiteral("2.1 粘贴为发件人"), [this] { btPasteToFJRClick(); });
    auto* toReceiver =
        addButton(handRow, "btPasteToSJR", QStringLiteral("2.2 粘贴为收件人"), [this] { btPasteToSJRClick(); });
    toReceiver->setToolTip(QStringLiteral("粘贴为收件人，并关闭窗口"));
    noClose_ = addButton(handRow, "btPasteNoClose", QStringLiteral("2.0 粘贴不关闭"), [this] { btPasteNoCloseClick(); });
    noClose_->setToolTip(QStringLiteral("粘贴为发件人，并继续填写下一条"));
    // Hidden until setBatchMode shows it; setExpressMode hides it again.
    noClose_->hide();
    addButton(handRow, "btShowOrHideRemarkList", QStringLiteral("存为附注>>"), [this] { btShowOrHideRemarkListClick(); });
    addButton(handRow, "btFrmClose", QStringLiteral("关  闭"), [this] { close(); });
    ll->addLayout(handRow);
    split->addWidget(left);

    auto* right = new QGroupBox(QStringLiteral("可用备注或物品:"), split);
    auto* rl = new QVBoxLayout(right);
    annotationTabs_ = new QTabBar(right);
    for (const QString t : {QStringLiteral("字典管理"), QStringLiteral("历史物品"), QStringLiteral("历史备注")})
        annotationTabs_->addTab(t);
    annotations_ = new QListWidget(right);
    annotations_->setObjectName(QStringLiteral("lbRemarkList"));
    connect(annotationTabs_, &QTabBar::currentChanged, this, &AddressRecognizerWindow::loadAnnotations);
    connect(annotations_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { remark_->setPlainText(it->text()); });
    rl->addWidget(annotationTabs_);
    rl->addWidget(annotations_, 1);
    right->setMinimumWidth(250);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // The annotation list never grows past the input by more than a little.
    connect(split, &QSplitter::splitterMoved, this, [split] {
        QList<int> sizes = split->sizes();
        if (sizes.size() == 2 && sizes[1] > sizes[0] + 10) {
            // Example: sizes 300 and 400 give a total of 700, so the left pane becomes
            // (700-10+1)/2 = 345 and the right 355, at most 10 wider than the left.
            const int total = sizes[0] + sizes[1];
            sizes[0] = (total - 10 + 1) / 2;
            sizes[1] = total - sizes[0];
            split->setSizes(sizes);
        }
    });
    outer->addWidget(split);

    // Only the exact value "checked" ticks a box; a missing setting or no express window leaves it
    // unticked.
    containPC_->setChecked(setting(QStringLiteral("checkContainSS")) == QLatin1String("checked"));
    remarkOpt_->setChecked(setting(QStringLiteral("ckRemark")) == QLatin1String("checked"));
    goodsOpt_->setChecked(setting(QStringLiteral("ckWPNR")) == QLatin1String("checked"));
    // Stores the choice and at once reworks the shown address, so the result changes without a new
    // recognition.
    connect(containPC_, &QCheckBox::toggled, this, [this](bool on) {
        storeSetting(QStringLiteral("checkContainSS"), on ? QStringLiteral("checked") : QStringLiteral("no"));
        applyAddress();
    });
    connect(remarkOpt_, &QCheckBox::toggled, this,
            [this](bool on) { storeSetting(QStringLiteral("ckRemark"), on ? QStringLiteral("checked") : QStringLiteral("no")); });
    connect(goodsOpt_, &QCheckBox::toggled, this,
            [this](bool on) { storeSetting(QStringLiteral("ckWPNR"), on ? QStringLiteral("checked") : QStringLiteral("no")); });
    // Fires on checking and on unchecking alike: either way the company text is emptied, while its
    // candidates stay.
    connect(clearCompany_, &QCheckBox::toggled, this, [this] { field(QStringLiteral("edtCompany"))->setCurrentText(QString()); });
    resize(900, 600);
}

// Returns null for a name no box carries; the callers here use the result without a check, so
// names must come from fieldDecls.
QComboBox* AddressRecognizerWindow::field(const QString& name) const { return findChild<QComboBox*>(name); }

// Empty when there is no express window or it has no settings object.
QString AddressRecognizerWindow::setting(const QString& name) const {
    auto* s = express_ ? express_->context().settings : nullptr;
    return s ? s->getINIConfigByname(name) : QString();
}

void AddressRecognizerWindow::storeSetting(const QString& name, const QString& value) {
    if (auto* s = express_ ? express_->context().settings : nullptr) s->setINIConfigByname(name, value);
}

bool AddressRecognizerWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* name = field(QStringLiteral("edtName"));
    // The combo box holds the focus for its line edit and hands it the keys.
    if (name && (watched == name || watched == name->lineEdit())) {
        // A name copied from a shop page comes with line breaks: it is taken
        // as one line, on Ctrl+V and when the field is left after copying.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            // A short enough clipboard is taken in cleaned form and the key is consumed, so the
            // raw text with its line breaks is never pasted; longer text falls through to the
            // normal paste.
            if (takeNameFromClipboard(65)) return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the name field applies the same cleanup with a tighter 40-byte limit; the
            // focus event is still passed on whatever the result.
            takeNameFromClipboard(40);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The limit is measured in GBK bytes before the line breaks are removed. For example, "张三\r\n"
// counts 6 bytes (2 per Chinese character plus 2 for the line break) and is set as "张三". The
// cleaned text is written back to the clipboard so later pastes are single-line too.
bool AddressRecognizerWindow::takeNameFromClipboard(int maxBytes) {
    QString text = QGuiApplication::clipboard()->text();
    if (platform::gbkByteLength(text) > maxBytes) return false;
    text.remove(u'\r').remove(u'\n');
    text = text.trimmed();
    // An empty clipboard must not wipe the name.
    if (text.isEmpty()) return false;
    QGuiApplication::clipboard()->setText(text);
    field(QStringLiteral("edtName"))->setCurrentText(text);
    return true;
}

void AddressRecognizerWindow::setBatchMode(BatchPrintWindow* list) {
    batch_ = list;
    // The batch list takes only receivers, so the sender button is disabled.
    toSender_->setEnabled(false);
    noClose_->show();
}

void AddressRecognizerWindow::setExpressMode() {
    batch_ = nullptr;
    toSender_->setEnabled(true);
    noClose_->hide();
}

void AddressRecognizerWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loads the visible annotation tab once; pasteOnShow false leaves the memo as it is.
    if (!annotationLoaded_[annotationTabs_->currentIndex()]) loadAnnotations(annotationTabs_->currentIndex());
    if (pasteOnShow) btPasteClipboordClick();
}

QList<QPair<QString, QString>> AddressRecognizerWindow::replacements() const {
    // No replacements without an express window or its database.
    if (!express_ || !express_->context().db) return {};
    return userReplacements(express_->context().db->db());
}

bool AddressRecognizerWindow::pasteClipboard() {
    const QString text = QGuiApplication::clipboard()->text();
    const int bytes = platform::gbkByteLength(text);
    QString message;
    // Below 20 GBK bytes (10 Chinese characters) or blank counts as nothing copied; above 2048
    // bytes is refused.
    if (text.trimmed().isEmpty() || bytes < 20)
        message = QStringLiteral("剪切板中没有复制地址内容~");
    else if (bytes > 2048)
        message = QStringLiteral("剪切板数据过长，青岚处理不了！");
    if (!message.isEmpty()) {
        // The message is shown as written: tidied it would read "复制\n地址:内容".
        memo_->setPlainText(message);
        // Empties the result fields so no earlier recognition stays on screen next to the message.
        fields_ = OrderFields{};
        applyFields();
        return false;
    }
    memo_->setPlainText(normalizeOrderText(text, replacements()));
    return true;
}

void AddressRecognizerWindow::btPasteClipboordClick() {
    if (pasteClipboard()) btMatchClick();
}

bool AddressRecognizerWindow::recognizeClipboardAndHandOver(bool asSender) {
    setExpressMode();
    // The hand-over is tried even when pasting failed; the fields are then empty, so handOver
    // refuses for the missing name and says so.
    if (pasteClipboard()) btMatchClick();
    return asSender ? btPasteToFJRClick() : btPasteToSJRClick();
}

void AddressRecognizerWindow::btMatchClick() {
    // The memo text is tidied again so that hand edits go through the same replacements; it is
    // written back with signals blocked.
    const QString text = normalizeOrderText(memo_->toPlainText(), replacements());
    {
        const QSignalBlocker block(memo_);
        memo_->setPlainText(text);
    }
    // A blank memo gives empty fields instead of calling the recogniser.
    fields_ = text.trimmed().isEmpty() ? OrderFields{} : recognizeOrderText(text);
    applyFields();
}

void AddressRecognizerWindow::applyFields() {
    const OrderFields& f = fields_;
    // With "清空单位内容" ticked, the company candidates are still offered but none is chosen.
    setList(field(QStringLiteral("edtCompany")), f.companies, clearCompany_->isChecked() ? QString() : f.company);
    setList(field(QStringLiteral("edtName")), f.names, f.name);
    setList(field(QStringLiteral("cbCountry")), f.country.isEmpty() ? QStringList{} : QStringList{f.country}, f.country);
    setList(field(QStringLiteral("edtPhone")), f.phones, f.phone);
    setList(field(QStringLiteral("edtHandset")), f.mobiles, f.mobile);
    setList(field(QStringLiteral("edtProvince")), f.province.isEmpty() ? QStringList{} : QStringList{f.province}, f.province);
    setList(field(QStringLiteral("edtCity")), f.city.isEmpty() ? QStringList{} : QStringList{f.city}, f.city);
    setList(field(QStringLiteral("edtTown")), f.district.isEmpty() ? QStringList{} : QStringList{f.district}, f.district);
    setList(field(QStringLiteral("edtZipcode")), f.postcodes, f.postcode);
    // Example: text A brings annotation "X" and text B brings none. If the remark still reads "X",
    // it is cleared; if the user changed it, it stays.
    if (!f.annotation.isEmpty())
        remark_->setPlainText(f.annotation);
    else if (!textAnnotation_.isEmpty() && remark_->toPlainText() == textAnnotation_)
        remark_->clear();
    textAnnotation_ = f.annotation;
    // Set last, because applyAddress reads the province, city and town values set just above.
    setList(field(QStringLiteral("edtAddress")), f.addresses, f.street);
    applyAddress();
}

void AddressRecognizerWindow::applyAddress() {
    QComboBox* a = field(QStringLiteral("edtAddress"));
    const QString province = field(QStringLiteral("edtProvince"))->currentText().trimmed();
    const QString city = field(QStringLiteral("edtCity"))->currentText().trimmed();
    const QString town = field(QStringLiteral("edtTown"))->currentText().trimmed();
    const bool contain = containPC_->isChecked();
    QStringList list;
    // Each candidate, and the current text, is rewritten by regionInAddress from the trimmed
    // region fields and the "含省市" choice.
    for (int i = 0; i < a->count(); ++i) list << regionInAddress(a->itemText(i), province, city, town, contain);
    setList(a, list, regionInAddress(a->currentText(), province, city, town, contain));
}

void AddressRecognizerWindow::sourceChanged() {
    // i ends as 4 when no button is checked, and std::min maps that to the last entry.
    int i = 0;
    while (i < 4 && !sources_[i]->isChecked()) ++i;
    announce_->setText(kAnnounce[std::min(i, 3)]);
    // Source 2 gets only its notice; for the others a non-blank memo is recognised again.
    if (i != 2 && !memo_->toPlainText().trimmed().isEmpty()) btMatchClick();
}

void AddressRecognizerWindow::Button2Click() {
    int i = 0;
    while (i < 4 && !sources_[i]->isChecked()) ++i;
    memo_->setPlainText(kSamples[std::min(i, 3)]);
    QTextCursor c = memo_->textCursor();
    // Places the cursor after the first three characters, or at the end of a shorter text.
    c.setPosition(std::min<int>(3, memo_->toPlainText().size()));
    memo_->setTextCursor(c);
    btMatchClick();
}

// Every value is trimmed; Goods is the remark text and DestSite repeats the city.
contacts::TPersonKDD AddressRecognizerWindow::contact() const {
    contacts::TPersonKDD p;
    p.Name = field(QStringLiteral("edtCompany"))->currentText().trimmed();
    p.Contactor = field(QStringLiteral("edtName"))->currentText().trimmed();
    p.Phone = field(QStringLiteral("edtPhone"))->currentText().trimmed();
    p.Handset = field(QStringLiteral("edtHandset"))->currentText().trimmed();
    p.Zipcode = field(QStringLiteral("edtZipcode"))->currentText().trimmed();
    p.Country = field(QStringLiteral("cbCountry"))->currentText().trimmed();
    p.Province = field(QStringLiteral("edtProvince"))->currentText().trimmed();
    p.City = field(QStringLiteral("edtCity"))->currentText().trimmed();
    p.Address = field(QStringLiteral("edtAddress"))->currentText().trimmed();
    p.Town = field(QStringLiteral("edtTown"))->currentText().trimmed();
    p.Goods = remark_->toPlainText().trimmed();
    p.DestSite = p.City;
    return p;
}

bool AddressRecognizerWindow::handOver(Target target) {
    platform::MessageSink* sink = express_ ? express_->context().sink : nullptr;
    // A contact without a name is never handed over; the window stays open with focus on the name.
    if (field(QStringLiteral("edtName"))->currentText().trimmed().isEmpty()) {
        if (sink) sink->inform(QStringLiteral(":),联系人不能为空，但未能识别出来，请手工调整或输入！"), kCaption);
        field(QStringLiteral("edtName"))->setFocus();
        return false;
    }
    const contacts::TPersonKDD p = contact();
    // A set batch list takes precedence over the express window; when the list rejects the contact
    // (negative result), the window stays open and false is returned.
    if (batch_) {
        if (batch_->addReceiverAndGoods(p) < 0) return false;
    } else if (express_) {
        if (target == Target::Sender) {
            express_->setSender(p);
        } else {
            express_->setReceiver(p);
            // The remark text fills the goods item, the remark item, both or neither, as the two
            // checkboxes say; senders get neither.
            if (goodsOpt_->isChecked()) express_->setItemText(bills::express::items::zdWPNR, p.Goods);
            if (remarkOpt_->isChecked()) express_->setItemText(bills::express::items::zdBz, p.Goods);
        }
    }
    // Only the batch keep-open hand-over leaves the window open; every other success closes it,
    // even when there is neither a list nor an express window.
    if (!(batch_ && target == Target::BatchKeepOpen)) close();
    return true;
}

bool AddressRecognizerWindow::btPasteToSJRClick() { return handOver(Target::Receiver); }
bool AddressRecognizerWindow::btPasteToFJRClick() { return handOver(Target::Sender); }
bool AddressRecognizerWindow::btPasteNoCloseClick() { return handOver(Target::BatchKeepOpen); }

// Tab 0 reads the dictionary values under three names, while tabs 1 and 2 read the distinct
// non-blank goods and remarks of stored slips, each capped at 200. Results are cached until
// annotationLoaded_ for the tab is reset.
void AddressRecognizerWindow::loadAnnotations(int tab) {
    if (tab < 0 || tab > 2 || !express_) return;
    if (!annotationLoaded_[tab]) {
        QSqlDatabase db = express_->context().db->db();
        if (tab == 0)
            annotationCache_[0] = store::queryTexts(
                db, QStringLiteral("SELECT DISTINCT DMValue FROM DMTable WHERE DMName IN (?, ?, ?) LIMIT 200"),
                {QStringLiteral("附注内容"), QStringLiteral("备注"), QStringLiteral("物品内容")});
        else
            annotationCache_[tab] = store::queryTexts(
                db, QStringLiteral("SELECT DISTINCT %1 FROM DataKDDTable WHERE TRIM(COALESCE(%1, '')) <> '' LIMIT 200")
                        .arg(tab == 1 ? QStringLiteral("\"物品内容\"") : QStringLiteral("\"备注\"")));
        annotationLoaded_[tab] = true;
    }
    annotations_->clear();
    annotations_->addItems(annotationCache_[tab]);
}

void AddressRecognizerWindow::btShowOrHideRemarkListClick() {
    if (!express_) return;
    auto& sink = *express_->context().sink;
    const QString text = remark_->toPlainText().trimmed();
    if (text.isEmpty()) {
        sink.inform(QStringLiteral("未输入附注内容~"), kCaption);
        remark_->setFocus();
        return;
    }
    QSqlDatabase db = express_->context().db->db();
    // A text already stored under any of the three dictionary names with CheckTypeID 0 counts as a
    // duplicate.
    if (!store::queryTexts(db,
                           QStringLiteral("SELECT DMValue FROM DMTable WHERE CheckTypeID = 0 AND DMName IN (?, ?, ?) "
                                          "AND DMValue = ?"),
                           {QStringLiteral("附注内容"), QStringLiteral("备注"), QStringLiteral("物品内容"), text})
             .isEmpty()) {
        sink.inform(u'"' + text + QStringLiteral("\" 已经存在！"), QStringLiteral("提示"));
        return;
    }
    QSqlQuery q(db);
    // A failure here is not worth a message: the text stays in the field.
    if (store::runBound(q, QStringLiteral("INSERT INTO DMTable (CheckTypeID, DMName, DMValue) VALUES (0, ?, ?)"),
                        {QStringLiteral("附注内容"), text})) {
        sink.inform(QStringLiteral("添加基础资料\"附注内容\"成功！"), kCaption);
        // Marks the dictionary tab stale so it is read again, at once if it is showing or else
        // when it is next chosen.
        annotationLoaded_[0] = false;
        if (annotationTabs_->currentIndex() == 0) loadAnnotations(0);
    }
}

}  // namespace batch::ui
