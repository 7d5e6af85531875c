#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <string>
#include <string_view>

namespace platform {

class ZipMember;

// A pull reader over the bytes of one large XML part (a worksheet's rows,
// the shared strings), several times faster than QXmlStreamReader because
// nothing becomes a QString until the caller asks for it. It reads the part
// in chunks, so memory stays at the largest single token. It checks what
// the rows depend on, not every rule of XML: text and attributes are
// decoded (the five entities, character references, CR LF made LF), a
// document type declaration is refused (with it come external and
// expanding entities), comments and processing instructions are skipped.
// UTF-8 is read as it is; a part in UTF-16 or declaring another encoding is
// converted as it is read.
class XmlScanner {
  public:
    enum Type { Start, End, Text, Eof, Error };
    struct Token {
        Type type = Eof;
        std::string_view local;  // element name without its prefix
        std::string_view attrs;  // Start: the raw attribute list
        std::string_view raw;    // Text: undecoded text, or CDATA content
        bool empty = false;      // Start: <x/>
        bool cdata = false;      // Text from a CDATA section
    };

    explicit XmlScanner(ZipMember& member);
    // Reads the first chunk and settles the encoding; false with error().
    bool begin();

    // The next token; its views stay valid until the next call.
    const Token& next();
    const Token& token() const { return tok_; }
    QString error() const { return error_; }
    // Element nesting depth after the current token.
    int depth() const { return depth_; }

    // Appends the text of the current Text token to out, decoded.
    bool appendText(std::string* out);
    // After a Start token: appends every Text inside the element (elements
    // within it contribute nothing) and stops after its end tag.
    bool readElementText(std::string* out);
    // After a Start token: skips to after its end tag.
    bool skipElement();

    // The decoded value of an attribute of the current Start token, by its
    // name as written. false when it is not there.
    bool attribute(std::string_view name, std::string* value);
    // Walks the attributes of the current Start token: name and undecoded
    // value of each in turn; false after the last.
    bool nextAttribute(size_t* at, std::string_view* name, std::string_view* raw) const;

    // Right after a Start token: when the element goes on exactly as
    // open + TEXT + close (<v>12</v></c> for most cells, <t>text</t></si>
    // for most shared strings), with nothing in TEXT to decode, takes the
    // text and the element's end in one step. false, with nothing
    // consumed, otherwise.
    bool plainText(std::string_view open, std::string_view close, std::string_view* text);

    // Decodes XML text (entities, character references, line ends) onto
    // out; false on an unknown entity or a bad reference.
    static bool decode(std::string_view raw, std::string* out, bool attribute = false);

    // The largest a single token may be: a cell holds 32,767 characters.
    static constexpr qsizetype kMaxToken = qsizetype(16) << 20;

  private:
    bool fill();
    bool readMore(const char* from, qsizetype n);
    const Token& fail(const QString& why);
    const Token& scan();

    ZipMember& member_;
    std::string buf_;
    size_t pos_ = 0;
    bool eof_ = false;
    QStringDecoder decoder_;
    bool transcode_ = false;
    QByteArray raw_;  // read buffer when transcoding
    Token tok_;
    int depth_ = 0;
    QString error_;
};

}  // namespace platform
