/*
 * Acts as a PrintTarget that draws each document onto a RecordingDevice instead of paper. Every
 * document call is appended to calls, and the fail flags make a single step report failure. A
 * document runs beginDocument, any number of newPage, then endDocument or abortDocument. newPage
 * and endDocument move what the engine holds into pages, so pages[i] holds what was drawn on page
 * i. Orientation, copies, title, paper and the setup answer are stored for the test to read back.
 */
#pragma once

#include <QPainter>
#include <memory>

#include "printing/print_target.h"
#include "recording_device.h"

// A printer that keeps everything: the calls of the document, its settings
// and, per page, what was drawn. Failures can be switched on one by one.
class RecordingTarget : public printing::PrintTarget {
public:
    struct Page {
        std::vector<RecordingEngine::Text> texts;
        std::vector<RecordingEngine::Line> lines;
    };

    explicit RecordingTarget(QStringList printers = {QStringLiteral("Bill Printer")}, int dpi = 600)
        : printers_(std::move(printers)), dpi_(dpi) {
        // An empty printer list leaves no printer selected.
        if (!printers_.isEmpty()) current_ = printers_.first();
    }
    // Ends an unfinished document while the painter and its device still exist.
    ~RecordingTarget() override { abortDocument(); }

    QStringList printerNames() const override { return printers_; }
    QString currentPrinterName() const override { return current_; }
    bool selectPrinter(const QString& name) override {
        // Only a listed printer can be chosen; otherwise the current one is kept.
        if (!printers_.contains(name)) return false;
        current_ = name;
        return true;
    }
    bool setOrientation(printing::PageOrientation o, QString* = nullptr) override {
        // The call is logged before the failure check, so a failed attempt still shows in calls.
        calls << QStringLiteral("orientation");
        if (failOrientation) return false;
        orientation_ = o;
        return true;
    }
    printing::PageOrientation orientation() const override { return orientation_; }
    bool setCopies(int n, QString* = nullptr) override {
        // Unlike the document steps, copies are not logged in calls.
        if (failCopies) return false;
        copies_ = n;
        return true;
    }
    int copies() const override { return copies_; }
    void setDocumentTitle(const QString& t) override { title_ = t; }
    QString documentTitle() const override { return title_; }
    void setTemplatePaper(int w, int h) override { paper = {w, h}; }

    bool beginDocument(QString* = nullptr) override {
        calls << QStringLiteral("begin");
        if (failBegin) return false;
        // A new device per document, so nothing recorded in an earlier document reaches this one.
        device_ = std::make_unique<RecordingDevice>(dpi_, dpi_);
        painter_.begin(device_.get());
        pages.clear();
        return true;
    }
    bool newPage(QString* = nullptr) override {
        calls << QStringLiteral("newPage");
        // Also fails outside a document. Otherwise the page drawn so far is closed and the next
        // one starts empty.
        if (failNewPage || !painter_.isActive()) return false;
        flushPage();
        return true;
    }
    bool endDocument(QString* = nullptr) override {
        calls << QStringLiteral("end");
        // Without a begun document nothing is flushed or counted.
        if (!painter_.isActive()) return false;
        flushPage();
        painter_.end();
        device_.reset();
        // The document counts and its pages stay even when failEnd then makes the call report
        // failure.
        ++documents;
        return !failEnd;
    }
    void abortDocument() override {
        // Does nothing, not even a log entry, when no document is open. Otherwise every page
        // recorded so far is dropped.
        if (!painter_.isActive()) return;
        calls << QStringLiteral("abort");
        painter_.end();
        device_.reset();
        pages.clear();
    }
    bool isPrinting() const override { return painter_.isActive(); }
    // Null outside a document, so drawing code must check it.
    QPainter* painter() override { return painter_.isActive() ? &painter_ : nullptr; }
    int dpiX() const override { return dpi_; }
    int dpiY() const override { return dpi_; }
    QPoint physicalOffset() const override { return margins; }
    SetupResult runSetupDialog() override {
        calls << QStringLiteral("dialog");
        return dialogAnswer;
    }

    // Every text drawn in the document so far, page by page, in order.
    QStringList texts(int page) const {
        QStringList out;
        // A page index at or past the number of pages gives an empty list.
        if (page < int(pages.size()))
            for (const auto& t : pages[page].texts) out << t.text;
        return out;
    }

    QStringList calls;
    std::vector<Page> pages;
    int documents = 0;
    QSize paper;
    QPoint margins;
    SetupResult dialogAnswer = SetupResult::Accepted;
    bool failOrientation = false, failCopies = false, failBegin = false, failNewPage = false, failEnd = false;

private:
    // Needs an open document, as device_ exists only between begin and end or abort.
    void flushPage() {
        auto& e = device_->engine();
        pages.push_back({e.texts, e.lines});
        e.texts.clear();
        e.lines.clear();
    }

    QStringList printers_;
    QString current_;
    int dpi_;
    printing::PageOrientation orientation_ = printing::PageOrientation::Portrait;
    int copies_ = 1;
    QString title_;
    std::unique_ptr<RecordingDevice> device_;
    // Declared after device_, so it is destroyed first and never outlives the device it paints on.
    QPainter painter_;
};
