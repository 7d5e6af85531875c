#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;

namespace printing {

// What the item renderer draws on: a painter in device pixels, the device
// resolution per axis and the unprintable margins (pixels) that the device's
// origin lies inside the paper.
struct Canvas {
    QPainter* painter = nullptr;
    int dpiX = 0;
    int dpiY = 0;
    int offsetX = 0;  // left margin, pixels
    int offsetY = 0;  // top margin, pixels
};

enum class PageOrientation { Portrait, Landscape };

// A printer or a PDF file: the device of one print document at a time. Its
// settings (printer, orientation, copies, title) persist from one document
// to the next, as a printer's do.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;

    // Installed printers by name; a file target counts as one printer.
    virtual QStringList printerNames() const = 0;
    virtual QString currentPrinterName() const = 0;
    // Makes the named printer current; false when it is not installed.
    virtual bool selectPrinter(const QString& name) = 0;

    virtual bool setOrientation(PageOrientation orientation, QString* error = nullptr) = 0;
    virtual PageOrientation orientation() const = 0;
    virtual bool setCopies(int copies, QString* error = nullptr) = 0;
    virtual int copies() const = 0;
    virtual void setDocumentTitle(const QString& title) = 0;
    virtual QString documentTitle() const = 0;
    // The template's paper in 0.1 mm, as it feeds (width across, height
    // down): the page of every document, so the hundredth slip of a
    // continuous stack lands where the first did.
    virtual void setTemplatePaper(int widthTenths, int heightTenths) {
        (void)widthTenths;
        (void)heightTenths;
    }
    // false, with a sentence for the user, when the current printer cannot
    // take the paper set last (it then prints on the paper it has).
    virtual bool templatePaperSupported(QString* why = nullptr) const {
        (void)why;
        return true;
    }

    virtual bool beginDocument(QString* error = nullptr) = 0;
    virtual bool newPage(QString* error = nullptr) = 0;
    virtual bool endDocument(QString* error = nullptr) = 0;
    // Throws the document away; harmless when none is open.
    virtual void abortDocument() = 0;
    virtual bool isPrinting() const = 0;

    // Valid while a document is open.
    virtual QPainter* painter() = 0;
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // Unprintable margins (left, top) in device pixels.
    virtual QPoint physicalOffset() const = 0;

    // The printer set-up dialog on the current printer. A target without
    // one accepts at once.
    enum class SetupResult { Accepted, Rejected, Failed };
    virtual SetupResult runSetupDialog() { return SetupResult::Accepted; }

    // The canvas of the open document (painter null when none is open).
    Canvas canvas();
};

// The system's printers live in the window layer; it registers how to open
// them so that headless code (the command line) can print to a printer too.
using SystemPrinterOpener = std::function<std::unique_ptr<PrintTarget>()>;
void setSystemPrinterOpener(SystemPrinterOpener opener);
// Null when no window layer registered one.
std::unique_ptr<PrintTarget> openSystemPrinter();

}  // namespace printing
