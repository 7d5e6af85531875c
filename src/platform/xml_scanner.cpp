/*
 * Turns one zipped XML part into a stream of tokens whose views point into a UTF-8 buffer, buf_.
 * fill() drops the bytes before pos_ and appends another chunk from the ZipMember, converting it
 * through decoder_ when begin() found UTF-16 or a declared encoding other than UTF-8. scan() cuts
 * one token at pos_; when a token runs past the end of the buffer, it calls fill() and starts that
 * token over, so views from earlier tokens become invalid. depth_ counts open elements, which lets
 * readElementText() and skipElement() find the matching end tag. begin() must run before the first
 * next(), and once fail() has run, next() keeps returning the Error token.
 */
#include "platform/xml_scanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/zip_archive.h"

namespace platform {

namespace {

// Message template for every parse error: %1 receives the specific reason.
const QString kBadXml = QStringLiteral("表格文件内容有误，无法读取（%1）");

// Read size; a token longer than what is buffered doubles it.
constexpr size_t kChunk = size_t(1) << 20;

// Only XML's four whitespace characters count; a vertical tab or form feed is part of a name or
// value.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Drops a namespace prefix: "x:row" gives "row", and a name without a colon is returned unchanged.
std::string_view localName(std::string_view name) {
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Picks 1 to 4 bytes by range, e.g. 0xE9 is below 0x800 and becomes 0xC3 0xA9; callers pass only
// values entity() accepted, which are at most 0x10FFFF and never surrogates.
void appendUtf8(char32_t c, std::string* out) {
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | (c >> 6));
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | (c >> 12));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | (c >> 18));
        *out += char(0x80 | ((c >> 12) & 0x3F));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

// "&...;" at the start of s: the character it stands for, 0 when none.
char32_t entity(std::string_view s, size_t* length) {
    // The ';' must come within 12 bytes of the '&', so a stray '&' in long text is rejected rather
    // than paired with a distant ';'.
    const size_t semi = s.find(';');
    if (semi == std::string_view::npos || semi > 12) return 0;
    *length = semi + 1;
    const std::string_view name = s.substr(1, semi - 1);
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "amp") return '&';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    // Numeric references: "&#65;" and "&#x41;" both give 0x41; only a lowercase 'x' marks hex, so
    // "&#X41;" fails on the digit 'X'.
    if (name.size() < 2 || name[0] != '#') return 0;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    char32_t c = 0;
    for (const char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return 0;
        c = c * (hex ? 16 : 10) + char32_t(v);
        // Stops as soon as the value passes the Unicode maximum, so a long run of digits cannot
        // wrap char32_t.
        if (c > 0x10FFFF) return 0;
    }
    // Only characters XML allows.
    if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE ||
        c == 0xFFFF)
        return 0;
    return c;
}

// Field by field: assigning a fresh Token compiles to block copies that
// stall on every token.
void reset(XmlScanner::Token& t, XmlScanner::Type type) {
    t.type = type;
    t.local = {};
    t.attrs = {};
    t.raw = {};
    t.empty = false;
    t.cdata = false;
}

}  // namespace

// member_ is held by reference: the ZipMember must outlive the scanner.
XmlScanner::XmlScanner(ZipMember& member) : member_(member) {}

// Appends bytes to buf_ as they are, or decodes them and stores them again as UTF-8; the decoder
// keeps a character split across chunks for the next call.
bool XmlScanner::readMore(const char* from, qsizetype n) {
    if (!transcode_) {
        buf_.append(from, size_t(n));
    } else {
        const QString s = decoder_(QByteArrayView(from, n));
        buf_ += s.toUtf8().toStdString();
    }
    return true;
}

bool XmlScanner::fill() {
    if (eof_ || !error_.isEmpty()) return false;
    // Erasing consumed bytes keeps the buffer down to the unfinished token, but moves every byte,
    // so views into buf_ from before this call no longer hold.
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    // What is left is a single unfinished token; one larger than kMaxToken (16 MiB) ends the read.
    if (qsizetype(buf_.size()) > kMaxToken) {
        error_ = kBadXml.arg(QStringLiteral("单个元素过大"));
        return false;
    }
    // Reads at least 1 MiB, or as much as is already held, so the buffer at least doubles for a
    // long token: with 3 MiB pending, the next read asks for 3 MiB.
    const size_t chunk = std::max(kChunk, buf_.size());
    for (;;) {
        const size_t before = buf_.size();
        qint64 n;
        if (!transcode_) {
            buf_.resize(before + chunk);
            n = member_.read(buf_.data() + before, qint64(chunk));
            // Shrinks back to the bytes actually read; a negative count adds nothing.
            buf_.resize(before + size_t(std::max<qint64>(n, 0)));
        } else {
            raw_.resize(qsizetype(chunk));
            n = member_.read(raw_.data(), qint64(chunk));
            if (n > 0) readMore(raw_.constData(), n);
        }
        // A failure reported by the member counts even when the read returned bytes.
        if (n < 0 || !member_.failure().isEmpty()) {
            error_ = member_.failure().isEmpty() ? QStringLiteral("文件无法读取") : member_.failure();
            return false;
        }
        // End of the member: eof_ is set, and false tells scan() that nothing more is coming.
        if (n == 0) {
            eof_ = true;
            return buf_.size() > before;
        }
        // A transcoded chunk may end inside a character and give nothing yet.
        if (buf_.size() > before) return true;
    }
}

bool XmlScanner::begin() {
    // Four bytes are needed to tell the encodings apart; a shorter part keeps what it has.
    while (buf_.size() < 4 && fill()) {
    }
    if (!error_.isEmpty()) return false;
    auto startsWith = [&](const char* bytes, size_t n) {
        return buf_.size() >= n && std::memcmp(buf_.data(), bytes, n) == 0;
    };
    std::optional<QStringConverter::Encoding> utf16;
    size_t bom = 0;
    // Byte order marks first; without one, "<?" in UTF-16 shows as '<' and '?' each paired with a
    // zero byte, whose position gives the byte order.
    if (startsWith("\xFF\xFE", 2)) {
        utf16 = QStringConverter::Utf16LE;
        bom = 2;
    } else if (startsWith("\xFE\xFF", 2)) {
        utf16 = QStringConverter::Utf16BE;
        bom = 2;
    } else if (startsWith("<\0?\0", 4)) {
        utf16 = QStringConverter::Utf16LE;
    } else if (startsWith("\0<\0?", 4)) {
        utf16 = QStringConverter::Utf16BE;
    } else if (startsWith("\xEF\xBB\xBF", 3)) {
        // A UTF-8 byte order mark is skipped by moving pos_ past it.
        pos_ = 3;
    }
    // Sends the bytes already read, after any mark, through the decoder and switches fill() to
    // convert everything that follows.
    auto transcodeFrom = [&](size_t from) {
        const std::string raw = buf_.substr(from);
        buf_.clear();
        pos_ = 0;
        transcode_ = true;
        readMore(raw.data(), qsizetype(raw.size()));
    };
    if (utf16) {
        decoder_ = QStringDecoder(*utf16);
        transcodeFrom(bom);
        return true;
    }
    // <?xml version="1.0" encoding="..."?>
    if (std::string_view(buf_).substr(pos_, 5) == "<?xml")
        while (buf_.find("?>", pos_) == std::string::npos && buf_.size() - pos_ < 4096 && fill()) {
        }
    // The loop above reads until the declaration's "?>" appears or 4096 bytes are held; a read
    // error there ends begin().
    if (!error_.isEmpty()) return false;
    const std::string_view head = std::string_view(buf_).substr(pos_);
    // Whitespace must follow "<?xml", so an instruction such as "<?xml-stylesheet" is not taken
    // for the declaration.
    if (head.size() > 5 && head.substr(0, 5) == "<?xml" && isSpace(head[5])) {
        const size_t end = head.find("?>");
        if (end == std::string_view::npos) {
            error_ = kBadXml.arg(QStringLiteral("XML 声明不完整"));
            return false;
        }
        // Borrows tok_.attrs so attribute() can read the declaration's pseudo-attributes; the
        // reset below clears it before the first next().
        tok_.attrs = head.substr(5, end - 5);
        std::string enc;
        if (attribute("encoding", &enc)) {
            for (char& c : enc) c = char(std::tolower(static_cast<unsigned char>(c)));
            // UTF-8 and ASCII are read as they are; any other name must be one QStringDecoder
            // knows.
            if (enc != "utf-8" && enc != "utf8" && enc != "us-ascii" && enc != "ascii") {
                decoder_ = QStringDecoder(enc.c_str());
                if (!decoder_.isValid()) {
                    error_ = kBadXml.arg(QStringLiteral("不支持的编码 %1").arg(QString::fromStdString(enc)));
                    return false;
                }
                // Converts from the declaration onward, so the declaration stays in the buffer and
                // scan() later skips it as a processing instruction.
                transcodeFrom(pos_);
            }
        }
        reset(tok_, Eof);
    }
    return true;
}

// Keeps the first error message; callers pass an empty reason when fill() has already set error_.
const XmlScanner::Token& XmlScanner::fail(const QString& why) {
    if (error_.isEmpty()) error_ = kBadXml.arg(why);
    reset(tok_, Error);
    return tok_;
}

const XmlScanner::Token& XmlScanner::next() {
    if (tok_.type == Error) return tok_;
    return scan();
}

const XmlScanner::Token& XmlScanner::scan() {
    // Each pass either returns a whole token or reads more and starts the
    // token over from pos_.
    for (;;) {
        // b and n are read again on every pass because fill() may move or grow buf_.
        const char* b = buf_.data();
        const size_t n = buf_.size();
        const size_t p = pos_;
        auto more = [&]() -> int {  // 1: read more, 0: at the end, -1: failed
            if (fill()) return 1;
            return error_.isEmpty() ? 0 : -1;
        };
        auto incomplete = [&]() -> const Token& {
            if (!error_.isEmpty()) return fail(QString());
            return fail(QStringLiteral("工作表数据不完整"));
        };
        // At the end of the buffer: more data restarts the pass, otherwise Eof is returned, and
        // Eof is returned again on later calls.
        if (p >= n) {
            const int m = more();
            if (m > 0) continue;
            if (m < 0) return fail(QString());
            reset(tok_, Eof);
            return tok_;
        }
        // A text run ends at the next '<'; until one appears or the part ends, more is read, so a
        // run is never split across tokens.
        if (b[p] != '<') {
            const char* lt = static_cast<const char*>(std::memchr(b + p, '<', n - p));
            if (!lt && !eof_) {
                if (more() < 0) return fail(QString());
                continue;
            }
            const size_t e = lt ? size_t(lt - b) : n;
            reset(tok_, Text);
            tok_.raw = std::string_view(b + p, e - p);
            pos_ = e;
            return tok_;
        }
        const std::string_view rest(b + p, n - p);
        // The character after '<' decides the kind of token.
        if (rest.size() < 2) {
            if (more() > 0) continue;
            return incomplete();
        }
        const char c = rest[1];
        if (c == '/') {
            // The end tag's trailing spaces are trimmed ("</x:row >" gives "row"), and depth_
            // drops without the name being compared to the open element.
            const size_t gt = rest.find('>');
            if (gt == std::string_view::npos) {
                if (more() > 0) continue;
                return incomplete();
            }
            std::string_view name = rest.substr(2, gt - 2);
            while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
            reset(tok_, End);
            tok_.local = localName(name);
            pos_ = p + gt + 1;
            --depth_;
            return tok_;
        }
        if (c == '?') {
            // Processing instructions are skipped whole and the pass starts again.
            const size_t q = rest.find("?>", 2);
            if (q == std::string_view::npos) {
                if (more() > 0) continue;
                return incomplete();
            }
            pos_ = p + q + 2;
            continue;
        }
        if (c == '!') {
            // Nine bytes are needed to compare with "<![CDATA["; at the end of the part, a shorter
            // rest falls through to the checks.
            if (rest.size() < 9 && !eof_) {
                if (more() < 0) return fail(QString());
                continue;
            }
            if (rest.substr(0, 4) == "<!--") {
                const size_t e = rest.find("-->", 4);
                if (e == std::string_view::npos) {
                    if (more() > 0) continue;
                    return incomplete();
                }
                pos_ = p + e + 3;
                continue;
            }
            if (rest.substr(0, 9) == "<![CDATA[") {
                const size_t e = rest.find("]]>", 9);
                if (e == std::string_view::npos) {
                    if (more() > 0) continue;
                    return incomplete();
                }
                reset(tok_, Text);
                tok_.cdata = true;
                // CDATA content goes out raw, with cdata set, so appendText() only normalises its
                // line ends.
                tok_.raw = rest.substr(9, e - 9);
                pos_ = p + e + 3;
                return tok_;
            }
            // <!DOCTYPE and the like: a workbook part never needs one.
            return fail(QStringLiteral("含有文档类型声明"));
        }
        // Start tag: the name, then '>' outside quoted attribute values.
        size_t q = 1;
        while (q < rest.size() && !isSpace(rest[q]) && rest[q] != '/' && rest[q] != '>') ++q;
        const size_t nameEnd = q;
        char quote = 0;
        // Tracks quotes so a '>' inside a value, as in a="x>y", does not end the tag.
        for (; q < rest.size(); ++q) {
            const char ch = rest[q];
            if (quote) {
                if (ch == quote) quote = 0;
            } else if (ch == '>') {
                break;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '<') {
                return fail(QStringLiteral("标记不完整"));
            }
        }
        if (q >= rest.size()) {
            if (more() > 0) continue;
            return incomplete();
        }
        if (nameEnd == 1) return fail(QStringLiteral("元素没有名称"));
        reset(tok_, Start);
        tok_.local = localName(rest.substr(1, nameEnd - 1));
        // For <br/>, q is at '>' and the '/' before it marks the element as empty; its slash is
        // kept out of attrs.
        tok_.empty = rest[q - 1] == '/';
        const size_t attrsEnd = tok_.empty ? q - 1 : q;
        tok_.attrs = attrsEnd > nameEnd ? rest.substr(nameEnd, attrsEnd - nameEnd) : std::string_view();
        // An empty element never sends an End token, so it leaves depth_ unchanged.
        if (!tok_.empty) ++depth_;
        pos_ = p + q + 1;
        return tok_;
    }
}

// Copies plain runs whole and stops only at characters that need work.
bool XmlScanner::decode(std::string_view raw, std::string* out, bool attribute) {
    size_t i = 0;
    const size_t n = raw.size();
    while (i < n) {
        // Plain runs are copied whole.
        size_t j = i;
        while (j < n && raw[j] != '&' && raw[j] != '\r' && !(attribute && (raw[j] == '\n' || raw[j] == '\t'))) ++j;
        out->append(raw.data() + i, j - i);
        if (j == n) break;
        const char c = raw[j];
        if (c == '&') {
            size_t length = 0;
            const char32_t ch = entity(raw.substr(j), &length);
            // An unknown entity fails the whole decode; out may already hold the text before it.
            if (!ch) return false;
            appendUtf8(ch, out);
            i = j + length;
        } else if (c == '\r') {
            *out += attribute ? ' ' : '\n';
            i = j + 1;
            if (i < n && raw[i] == '\n') ++i;
        } else {
            *out += ' ';
            i = j + 1;
        }
    }
    return true;
}

bool XmlScanner::appendText(std::string* out) {
    // Tokens other than Text add nothing and count as success.
    if (tok_.type != Text) return true;
    if (tok_.cdata) {
        // Line ends are normalised in CDATA too; nothing else is decoded.
        const std::string_view raw = tok_.raw;
        if (raw.find('\r') == std::string_view::npos) {
            out->append(raw);
            return true;
        }
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\r') {
                *out += raw[i];
            } else {
                *out += '\n';
                if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            }
        }
        return true;
    }
    if (!decode(tok_.raw, out)) {
        fail(QStringLiteral("无法识别的实体或字符引用"));
        return false;
    }
    return true;
}

bool XmlScanner::readElementText(std::string* out) {
    // An empty element yields nothing and succeeds; a token other than Start fails without setting
    // error().
    if (tok_.type != Start || tok_.empty) return tok_.type == Start;
    // outer is the depth before the element, and only text at depth outer + 1 is kept:
    // <t>ab<x>c</x>d</t> gives "abd".
    const int outer = depth_ - 1;
    for (;;) {
        const Token& t = scan();
        switch (t.type) {
            case Text:
                if (depth_ == outer + 1 && !appendText(out)) return false;
                break;
            case End:
                if (depth_ == outer) return true;
                break;
            case Start:
                break;
            case Eof:
                fail(QStringLiteral("工作表数据不完整"));
                return false;
            case Error:
                return false;
        }
    }
}

bool XmlScanner::skipElement() {
    // Returns at once for an empty element, since no End token follows it.
    if (tok_.type != Start || tok_.empty) return tok_.type == Start;
    const int outer = depth_ - 1;
    for (;;) {
        const Token& t = scan();
        if (t.type == End && depth_ == outer) return true;
        if (t.type == Eof) {
            fail(QStringLiteral("工作表数据不完整"));
            return false;
        }
        if (t.type == Error) return false;
    }
}

// at is an offset into tok_.attrs, starting at 0: for ` r="A1" t="s"`, the first call gives r and
// A1 and leaves at at 7; a missing '=' or unquoted value also ends the walk.
bool XmlScanner::nextAttribute(size_t* at, std::string_view* name, std::string_view* raw) const {
    const std::string_view a = tok_.attrs;
    const size_t n = a.size();
    size_t i = *at;
    while (i < n && isSpace(a[i])) ++i;
    if (i >= n) return false;
    const size_t nameStart = i;
    while (i < n && !isSpace(a[i]) && a[i] != '=') ++i;
    *name = a.substr(nameStart, i - nameStart);
    while (i < n && isSpace(a[i])) ++i;
    if (i >= n || a[i] != '=') return false;
    ++i;
    while (i < n && isSpace(a[i])) ++i;
    if (i >= n || (a[i] != '"' && a[i] != '\'')) return false;
    const char quote = a[i++];
    const size_t close = a.find(quote, i);
    if (close == std::string_view::npos) return false;
    *raw = a.substr(i, close - i);
    *at = close + 1;
    return true;
}

// Takes the first match, comparing names as written, prefix included.
bool XmlScanner::attribute(std::string_view name, std::string* value) {
    size_t at = 0;
    std::string_view n, raw;
    while (nextAttribute(&at, &n, &raw)) {
        if (n == name) {
            value->clear();
            return decode(raw, value, true);
        }
    }
    return false;
}

bool XmlScanner::plainText(std::string_view open, std::string_view close, std::string_view* text) {
    // Looks only at bytes already buffered; when the close is not there yet, it returns false and
    // the caller takes the token path.
    const std::string_view rest = std::string_view(buf_).substr(pos_);
    if (rest.substr(0, open.size()) != open) return false;
    const size_t lt = rest.find('<', open.size());
    if (lt == std::string_view::npos || rest.substr(lt, close.size()) != close) return false;
    const std::string_view t = rest.substr(open.size(), lt - open.size());
    // '&' or '\r' would need decoding, so such text goes the general way.
    if (t.find_first_of("&\r") != std::string_view::npos) return false;
    *text = t;
    pos_ += lt + close.size();
    --depth_;  // the outer element has ended
    return true;
}

}  // namespace platform
