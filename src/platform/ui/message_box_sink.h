#pragma once

#include "platform/message_sink.h"

class QWidget;

namespace platform {

// Shows messages as modal message boxes over the given parent.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void inform(const QString& text, const QString& caption = QString()) override;
    void error(const QString& text, const QString& caption = QString()) override;
    bool askYesNo(const QString& text, const QString& caption = QString()) override;

private:
    QWidget* parent_;
};

}  // namespace platform
