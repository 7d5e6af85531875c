/*
 * Drives the amount items of a bill form with goods lines: it declares the line, total and box
 * items, wires their editors and options, and pushes each change through the AmountSheet in sheet_
 * into the controls. Quantity and price fill a line's zdJEXX editor, and lineAmountStep turns that
 * text into the printed zdJE item and optional figure boxes. It then sums the counted lines and
 * hands the sum to setJEXX, which writes the total, its boxes and its words. The zdJEXX and
 * inputJEXX editors are overlays that eventFilter shows over their items and finishes on Enter or
 * focus loss. The inLineStep_ and lastTotal flags keep re-entrant and repeated calls from running
 * the same step twice.
 */
#include "bills/ui/line_amount_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include "bills/bill_items.h"
#include "platform/message_sink.h"

namespace bills::ui {

namespace items = bills::items;

namespace {

// "zdJE3" with prefix "zdJE" gives line 3 (1 … lines); 0 for anything else.
int lineOf(const QString& name, const QString& prefix, int lines) {
    if (name.size() != prefix.size() + 1 || !name.startsWith(prefix, Qt::CaseInsensitive)) return 0;
    // digitValue gives -1 for a non-digit, which the range check then turns into 0.
    const int n = name.back().digitValue();
    return n >= 1 && n <= lines ? n : 0;
}

// Prefixes that eventFilter passes to lineOf: kJE finds a printed line amount being clicked or
// focused, kJEXX a line's number box being left.
const QString kJE = QStringLiteral("zdJE");
const QString kJEXX = QStringLiteral("zdJEXX");

}  // namespace

// The rules given to sheet_ decide how many lines exist, whether line figure boxes and a digit
// range are used, and whether hidden lines count.
LineAmountForm::LineAmountForm(const BillKindInfo& kind, const AmountRules& rules, BillContext context,
                               QWidget* parent)
    : BillFormFrame(kind, std::move(context), parent), sheet_(rules) {}

// Appends to s in loop order: the eight items of each line together, then the line and total
// figure boxes, the capitals, the total items, the typed-total input and the headings; with lines
// = 3 that is 24 line items before the rest.
void LineAmountForm::declareAmountItems(std::vector<ItemDecl>& s, const LineDecls& d) const {
    // Kind defaults to Edit and the hint to empty, so most items need only their name.
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    const AmountRules& r = sheet_.rules();
    // Line by line, in the order the keyboard walks them.
    for (int n = 1; n <= r.lines; ++n) {
        add(items::zdSFNR(n), d.description, d.descriptionHint);
        add(items::zdHuoHao(n));
        add(items::zdGuiGe(n));
        add(items::zdDW(n), ItemKind::Combo, d.unitHint);
        add(items::zdSL(n));
        add(items::zdDJ(n));
        add(items::zdJE(n), ItemKind::Edit, n == 1 ? d.firstAmountHint : QString());
        add(items::zdJEXX(n));
    }
    // The figure-box rows run through printing::kTotalLine, the row that writeGrid also uses for
    // the total, and exist only when the rules ask for line boxes.
    if (r.lineBoxes)
        for (int line = 1; line <= printing::kTotalLine; ++line)
            for (const QString& u : printing::moneyBoxNames()) add(items::zdBox(u, line));
    // The capital items are declared for every kind, one per money box name.
    for (const QString& u : printing::moneyBoxNames()) add(items::zddx(u));
    add(items::zdHJJEXX);
    add(items::zdHJJE);
    add(items::zdJEDX);
    add(items::inputJEXX, ItemKind::Edit, d.totalInputHint);
    const std::pair<QString, const char*> headings[] = {
        {items::lbHuoHao, "货号"}, {items::lbGoodName, "品名"}, {items::lbUnit, "单位"}, {items::lbAmount, "数量"},
        {items::lbGuiGe, "规格"},  {items::lbPrice, "单价"},    {items::lbJE, "金额"}};
    // The caption goes in as the hint; wireAmounts later copies each heading label's tooltip into
    // its text.
    for (const auto& [name, caption] : headings) add(name, ItemKind::Label, QString::fromUtf8(caption));
}

// Options are registered by name, and wireAmounts and refreshSheet look them up by the same names;
// refreshSheet counts an option it cannot find as unchecked.
void LineAmountForm::addAmountOptions(OptionRows& rows) {
    rows.check("cfgWantPrintRQ", QStringLiteral("打日期"), true);
    rows.list("cfgMoneyType", QStringLiteral("币种："), moneyTypeList(), QStringLiteral("人民币"));
    rows.list("cfgJEDXFormat", QStringLiteral("大写格式："), digitRangeFormats(), QStringLiteral("     0000.00 千位发票"));
    rows.list("cfgDateFormat", QStringLiteral("日期格式："), printing::fullDateFormats(),
              QStringLiteral("YYYY年MM月DD日"));
    rows.check("cfg2YearChar", QStringLiteral("两位年"), false);
    // The second row holds the capital-words switches and the currency sign and
    // thousands-separator switches for the total and the lines.
    rows.newRow();
    rows.check("cfgJEDXRMBChecked", QStringLiteral("大写带\"人民币\""), false);
    rows.check("cfgJEDXFormatNoStandard", QStringLiteral("非标准大写"), false);
    rows.check("cfgJEDXYuan", QStringLiteral("大写圆"), false);
    rows.check("cfgTotalJEWithSheep", QStringLiteral("合计￥"), true);
    rows.check("cfgHJJENeedQianFF", QStringLiteral("合计千分符"), true);
    rows.check("cfgHJJEXXWithYuan", QStringLiteral("总计小写带元"), false);
    rows.check("cfgJENeedSheep", QStringLiteral("小计￥"), false);
    rows.check("cfgJEXXNeedQianFF", QStringLiteral("小计千分符"), false);
}

// Callers use the result directly, so every name passed here must be a declared line edit.
QLineEdit* LineAmountForm::edit(const QString& name) const { return qobject_cast<QLineEdit*>(item(name)); }

void LineAmountForm::wireAmounts() {
    const AmountRules& r = sheet_.rules();
    // saved_ keeps names lower-cased so that savedItem can match them whatever their case.
    for (const QString& nm : {items::zdPJBH, items::zdRemark, items::zdFPDM, items::zdGKMC, items::zdGKShuiHao,
                              items::KPRen, items::SKRen, items::zdHJJEXX})
        saved_.insert(nm.toLower());
    // The printed zdJE of each line is not listed; lineAmountStep derives it again from zdJEXX.
    for (int n = 1; n <= r.lines; ++n)
        for (const QString& nm : {items::zdSFNR(n), items::zdHuoHao(n), items::zdGuiGe(n), items::zdDW(n),
                                  items::zdSL(n), items::zdDJ(n), items::zdJEXX(n)})
            saved_.insert(nm.toLower());
    for (int i = 1; i <= 10; ++i) saved_.insert(items::zdDef(i).toLower());
    // Column headings carry their caption, not only a hint.
    for (const QString& nm : {items::lbHuoHao, items::lbGoodName, items::lbUnit, items::lbAmount, items::lbGuiGe,
                              items::lbPrice, items::lbJE})
        if (auto* l = qobject_cast<QLabel*>(item(nm))) l->setText(l->toolTip());
    for (int n = 1; n <= r.lines; ++n) {
        // textEdited fires only on user typing, so the step runs per keystroke on quantity; price
        // waits for editingFinished and is skipped while a bill loads.
        connect(edit(items::zdSL(n)), &QLineEdit::textEdited, this, [this, n] { lineQuantityPriceStep(n); });
        connect(edit(items::zdDJ(n)), &QLineEdit::editingFinished, this, [this, n] {
            if (!isLoading()) lineQuantityPriceStep(n);
        });
        QLineEdit* box = edit(items::zdJEXX(n));
        // Enter here; leaving the box (changed or not) in eventFilter.
        connect(box, &QLineEdit::returnPressed, this, [this, n] {
            // inLineStep_ stops an Enter that arrives while a step is already running from
            // starting a nested step for the same box.
            if (!isLoading() && !inLineStep_) lineAmountStep(n);
        });
        // Any change of a line amount makes the bill unsaved.
        connect(box, &QLineEdit::textChanged, this, [this] { markUnsaved(); });
        QLineEdit* je = edit(items::zdJE(n));
        // The printed amount is entered only through the zdJEXX overlay that beginLineAmountEntry
        // lays over it.
        je->setReadOnly(true);
        for (QLineEdit* e : {je, edit(items::zdDJ(n)), edit(items::zdSL(n))})
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    edit(items::zdHJJE)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const QString& u : printing::moneyBoxNames()) {
        QLineEdit* e = edit(items::zddx(u));
        e->setAlignment(Qt::AlignCenter);
        e->setReadOnly(true);
        if (r.lineBoxes)
            for (int line = 1; line <= printing::kTotalLine; ++line)
                edit(items::zdBox(u, line))->setAlignment(Qt::AlignCenter);
    }
    for (const QString& nm : {items::zdHJJE, items::zdJEDX}) {
        edit(nm)->setReadOnly(true);
    }
    QLineEdit* input = edit(items::inputJEXX);
    // finishTotalEntry ignores this signal while the input is hidden, so the editingFinished that
    // follows its own hide does nothing.
    connect(input, &QLineEdit::editingFinished, this, [this] { finishTotalEntry(); });

    // The options that shape the amounts.
    connect(optionList(QStringLiteral("cfgMoneyType")), &QComboBox::currentTextChanged, this,
            [this](const QString& name) {
                // The bill is marked unsaved only when the currency really changes; the lines are
                // rerun too because the line text can carry the currency sign.
                if (name != moneyName()) {
                    setMoneyName(name);
                    markUnsaved();  // the bill keeps its currency
                }
                rerun(true);
            });
    // The capital format list affects amounts only for kinds whose rules use a digit range.
    if (r.digitRange)
        connect(optionList(QStringLiteral("cfgJEDXFormat")), &QComboBox::currentTextChanged, this,
                [this] { rerun(false); });
    // These switches change only the total and its words, so the line texts are left as they are.
    for (const char* nm : {"cfgJEDXRMBChecked", "cfgJEDXFormatNoStandard", "cfgJEDXYuan", "cfgTotalJEWithSheep",
                           "cfgHJJENeedQianFF", "cfgHJJEXXWithYuan"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { rerun(false); });
    // These switches change how each line amount is printed, so every line is stepped again.
    for (const char* nm : {"cfgJENeedSheep", "cfgJEXXNeedQianFF"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { rerun(true); });
}

void LineAmountForm::refreshSheet() {
    // The checkboxes are read anew on each computation rather than cached, and a missing one
    // counts as off.
    auto on = [this](const char* name) {
        const QCheckBox* c = option(QLatin1String(name));
        return c && c->isChecked();
    };
    AmountOptions o;
    o.totalWithCode = on("cfgTotalJEWithSheep");
    o.totalThousands = on("cfgHJJENeedQianFF");
    o.totalWithYuan = on("cfgHJJEXXWithYuan");
    o.lineWithCode = on("cfgJENeedSheep");
    o.lineThousands = on("cfgJEXXNeedQianFF");
    o.rmbPrefix = on("cfgJEDXRMBChecked");
    o.nonStandard = on("cfgJEDXFormatNoStandard");
    o.yuanAsCircle = on("cfgJEDXYuan");
    sheet_.setOptions(o);
    sheet_.setCurrency(moneyName(), getMoneyCode());
    // The digit range comes from the selected format text and is set only for kinds that use it.
    if (sheet_.rules().digitRange) sheet_.setDigitRange(optionList(QStringLiteral("cfgJEDXFormat"))->currentText());
}

void LineAmountForm::writeGrid(int line, const printing::MoneyGrid& grid, bool withCapitals) {
    const auto& names = printing::moneyBoxNames();
    // Covers the first 11 money box names; figures go to line's boxes only with lineBoxes, and
    // capitals go to the shared zddx items only when withCapitals, so a line's call never touches
    // the total's capitals.
    for (int i = 0; i < 11; ++i) {
        if (sheet_.rules().lineBoxes) setItemText(items::zdBox(names[i], line), grid.figures[i]);
        if (withCapitals) setItemText(items::zddx(names[i]), grid.capitals[i]);
    }
}

// Writes a default-constructed grid into line n's figure boxes and leaves the capitals alone.
void LineAmountForm::clearLineBoxes(int n) { writeGrid(n, printing::MoneyGrid{}, false); }

bool LineAmountForm::counted(int n) const {
    // A line counts when its printed amount is visible, or when only its "Y" figure box is shown
    // for kinds with line boxes.
    return itemVisible(items::zdJE(n)) ||
           (sheet_.rules().lineBoxes && itemVisible(items::zdBox(QStringLiteral("Y"), n)));
}

void LineAmountForm::lineQuantityPriceStep(int n) {
    if (isLoading()) return;
    QLineEdit* sl = edit(items::zdSL(n));
    QLineEdit* dj = edit(items::zdDJ(n));
    const LineProduct p = lineProduct(sl->text(), dj->text());
    // On a refused product both inputs are cleared and focus goes back to quantity; no line or
    // total is recomputed.
    if (p.state != LineProduct::State::Ok) {
        sink().inform(kBadLineMessage, QStringLiteral("提示"));
        sl->clear();
        dj->clear();
        sl->setFocus();
        return;
    }
    // The product goes into the number box, and lineAmountStep carries it on to the printed amount
    // and the total.
    edit(items::zdJEXX(n))->setText(p.text);
    lineAmountStep(n);
}

Cents LineAmountForm::SumAllJE() {
    refreshSheet();
    QStringList texts;
    std::vector<bool> shown;
    for (int n = 1; n <= sheet_.rules().lines; ++n) {
        texts << itemText(items::zdJEXX(n));
        shown.push_back(!sheet_.rules().visibleLinesOnly || counted(n));
    }
    const AmountSheet::Sum s = sheet_.sum(texts, shown);
    // A refusal is reported as an error or a notice as the sheet flags it; the cents the sheet
    // returned are still handed back.
    if (s.refused) {
        if (s.refused.error) sink().error(s.refused.message, s.refused.caption);
        else sink().inform(s.refused.message, s.refused.caption);
    }
    return s.cents;
}

void LineAmountForm::refuseLine(int n, const QString& message) {
    // The line loses its amount; the total is the other lines' again.
    QLineEdit* box = edit(items::zdJEXX(n));
    // The box is cleared before summing so that SumAllJE leaves this line out.
    box->clear();
    box->hide();
    setItemText(items::zdJE(n), QString());
    if (sheet_.rules().lineBoxes) clearLineBoxes(n);
    sink().inform(message, kAmountCaption);
    // forgetTotal makes sure setJEXX recomputes even if the remaining sum prints as the last total
    // did.
    forgetTotal();
    setJEXX(plainCentsText(SumAllJE()));
}

void LineAmountForm::lineAmountStep(int n) {
    // The flag stays set for the whole step, including any refusal message, so focus loss or Enter
    // caused by hiding the box or by a message box does not start a second step.
    inLineStep_ = true;
    refreshSheet();
    QLineEdit* box = edit(items::zdJEXX(n));
    const QString text = box->text().trimmed();
    // The trimmed text is written back so that the later sum reads the same text this step
    // checked.
    if (box->text() != text) box->setText(text);
    const AmountSheet::Line line = sheet_.line(n, text);
    if (line.refused) {
        refuseLine(n, line.refused.message);
        inLineStep_ = false;
        return;
    }
    const Cents sum = SumAllJE();
    // A sum of kBillionCents or more, or below zero, refuses this line, which then drops out of
    // the total.
    if (sum >= kBillionCents || sum < 0) {
        refuseLine(n, sheet_.rules().rangeMessage);
        inLineStep_ = false;
        return;
    }
    const QString je = items::zdJE(n);
    setItemText(je, line.text);
    if (sheet_.rules().lineBoxes) {
        printing::MoneyGrid g;
        g.figures = line.boxes;
        writeGrid(n, g, false);
    }
    // A zero amount on a line with no description prints nothing, so unused lines stay blank.
    if (AmountSheet::isZeroLineText(itemText(je)) && itemText(items::zdSFNR(n)).isEmpty())
        setItemText(je, QString());
    // Hiding the overlay shows the printed amount again.
    box->hide();
    setJEXX(plainCentsText(sum));
    inLineStep_ = false;
}

void LineAmountForm::setJEXX(const QString& totalText) {
    // Repeated calls with the same text, such as from focus loss right after Enter, do nothing;
    // callers that must recompute call forgetTotal first.
    if (lastTotalValid_ && totalText == lastTotalText_) return;
    // The text is remembered before it is checked, so a refused text is not checked or reported
    // again until forgetTotal.
    lastTotalText_ = totalText;
    lastTotalValid_ = true;
    refreshSheet();
    const AmountSheet::Check c = sheet_.checkTotal(totalText);
    if (c.refused) {
        sink().inform(c.refused.message, c.refused.caption);
        return;
    }
    const AmountSheet::Total t = sheet_.total(c.cents);
    // A zero total clears the typed-total input so no "0" stays behind in it.
    if (c.cents == 0) setItemText(items::inputJEXX, QString());
    setItemText(items::zdHJJEXX, t.figures);
    setItemText(items::zdHJJE, t.printed);
    // The total's figures and capitals go to the kTotalLine row and the shared zddx items.
    writeGrid(printing::kTotalLine, t.grid, true);
    setItemText(items::zdJEDX, t.words);
}

void LineAmountForm::rerun(bool lines) {
    bool fromLines = false;
    // Only lines with text are stepped; fromLines records whether any of them counts toward the
    // total.
    for (int n = 1; n <= sheet_.rules().lines; ++n) {
        if (itemText(items::zdJEXX(n)).trimmed().isEmpty()) continue;
        if (lines) lineAmountStep(n);
        if (!sheet_.rules().visibleLinesOnly || counted(n)) fromLines = true;
    }
    forgetTotal();
    // A limited sum again from the lines, not the total shown: after an
    // overflow that is 0, and a wider range must bring the sum back (the
    // line steps have just summed them).
    setJEXX(sheet_.rules().digitRange && fromLines && !lines ? plainCentsText(SumAllJE())
                                                              : itemText(items::zdHJJEXX));
}

// ---------------------------------------------------------------- frame hooks

void LineAmountForm::afterTemplateLoaded() {
    // Lines and total again with the new template's options and visibility.
    for (int n = 1; n <= sheet_.rules().lines; ++n)
        if (!itemText(items::zdJEXX(n)).trimmed().isEmpty()) lineAmountStep(n);
    // The lines have just been restepped, so the total is rebuilt from their sum rather than from
    // the stored text.
    forgetTotal();
    setJEXX(plainCentsText(SumAllJE()));
    // Date items are filled after the amounts, once the template's visibility is applied.
    fillDateItems();
}

void LineAmountForm::afterOptionsLoaded() {
    const QString money = optionValue(QStringLiteral("cfgDefaultMoney"));
    // A non-empty default money option wins over the list's current entry.
    setMoneyName(money.isEmpty() ? optionList(QStringLiteral("cfgMoneyType"))->currentText() : money);
    applyDateVisibility();
}

bool LineAmountForm::savePreCheck() {
    const QString yuan = items::zddx(QStringLiteral("Y"));
    // A visible but empty "Y" capital means the total was refused or out of range, so saving is
    // blocked.
    if (itemVisible(yuan) && itemText(yuan).isEmpty()) {
        sink().inform(QStringLiteral("金额超过发票范围或者非法，拒绝保存~"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool LineAmountForm::savePreconditions() {
    // A total that is blank, unparseable or zero blocks the save.
    if (totalMissing()) {
        sink().inform(QStringLiteral("金额为空,不能保存！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool LineAmountForm::keyItemFilled() const { return !totalMissing(); }

// Case-insensitive, matching the lower-cased names that wireAmounts stored.
bool LineAmountForm::savedItem(const QString& itemName) const { return saved_.contains(itemName.toLower()); }

void LineAmountForm::beginLineAmountEntry(int n) {
    QLineEdit* je = edit(items::zdJE(n));
    QLineEdit* box = edit(items::zdJEXX(n));
    // The number box takes the printed amount's geometry and is raised above it, so it appears to
    // be typed into in place.
    box->setGeometry(je->geometry());
    box->show();
    box->raise();
    box->setFocus();
}

bool LineAmountForm::beginTotalEntry(const QString& entered) {
    const bool linesHidden = !itemVisible(items::zdJE(1)) && !itemVisible(items::zdDJ(1));
    const bool allowed = entered == items::zdHJJE ? linesHidden && !itemVisible(items::zdJEDX) : linesHidden;
    QLineEdit* target = edit(entered);
    if (!allowed) {
        // A refused item is made read-only and its tooltip tells where amounts are entered
        // instead.
        target->setReadOnly(true);
        target->setToolTip(entered == items::zdHJJE ? QStringLiteral("汇总无需输入,只需输入项目金额，自动汇总!")
                                                    : QStringLiteral("大写无需输入,只需输入项目单价金额，自动汇总!"));
        return false;
    }
    target->setReadOnly(false);
    target->setToolTip(QStringLiteral("点击输入小写金额，回车自动变大写!"));
    QLineEdit* input = edit(items::inputJEXX);
    input->setGeometry(target->geometry());
    input->show();
    input->raise();
    input->selectAll();
    input->setFocus();
    return true;
}

void LineAmountForm::finishTotalEntry() {
    QLineEdit* input = edit(items::inputJEXX);
    // While a bill loads the input is finished even when hidden, so loaded totals still pass
    // through.
    if (input->isHidden() && !isLoading()) return;
    // The normalized text is written back before hiding so the input holds what setJEXX received.
    const QString cleaned = printing::normalizeNumberText(input->text());
    input->setText(cleaned);
    input->hide();
    forgetTotal();
    setJEXX(cleaned);
}

void LineAmountForm::finishPendingEntry() {
    if (!edit(items::inputJEXX)->isHidden()) finishTotalEntry();
}

bool LineAmountForm::totalMissing() const {
    // Missing means the total's text does not parse as cents or parses as zero.
    const auto c = parseCents(printing::normalizeNumberText(itemText(items::zdHJJEXX)));
    return !c || *c == 0;
}

bool LineAmountForm::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return BillFormFrame::eventFilter(watched, event);
    const QString name = w->objectName();
    const int lines = sheet_.rules().lines;
    switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
            // A click or focus on a printed line amount opens its number box; the press is
            // consumed but a focus event still goes on to the base filter.
            if (const int n = lineOf(name, kJE, lines)) {
                beginLineAmountEntry(n);
                return event->type() == QEvent::MouseButtonPress;
            }
            // Clicking or focusing the total or its capitals may open the typed-total input,
            // subject to beginTotalEntry's visibility rules.
            if (name == items::zdHJJE || name == items::zdJEDX) beginTotalEntry(name);
            break;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to a popup or another window, such as a combo list or a message box, does
            // not finish the entry.
            if (w->isHidden() || isLoading() || reason == Qt::PopupFocusReason ||
                reason == Qt::ActiveWindowFocusReason)
                break;
            // Leaving an amount box finishes it even when nothing was typed,
            // so the box never stays over its item.
            if (name == items::inputJEXX) finishTotalEntry();
            else if (const int n = lineOf(name, kJEXX, lines); n && !inLineStep_) lineAmountStep(n);
            break;
        }
        case QEvent::KeyPress: {
            if (name != items::inputJEXX) break;
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                finishTotalEntry();
                return true;
            }
            // Letters and blanks never belong in an amount; the minus sign
            // only where the kind takes it.
            const QString t = k->text();
            // Only single-character key texts are filtered, so 'a' or a space is dropped, '-' is
            // dropped unless the rules allow a minus, and digits, '.' and ',' pass.
            if (t.size() == 1) {
                const QChar c = t[0];
                if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ' ||
                    (c == u'-' && !sheet_.rules().minusInTypedTotal))
                    return true;
            }
            break;
        }
        default:
            break;
    }
    return BillFormFrame::eventFilter(watched, event);
}

}  // namespace bills::ui
