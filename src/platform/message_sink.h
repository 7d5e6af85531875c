#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

// How core code talks to the user. Core never opens a message box; the
// windows install a sink that does, tests install a recording one.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void inform(const QString& text, const QString& caption = QString()) = 0;
    virtual void error(const QString& text, const QString& caption = QString()) = 0;
    // true for 是 (yes)
    virtual bool askYesNo(const QString& text, const QString& caption = QString()) = 0;
};

// Records every message; answers questions from a queue (default: yes).
class RecordingMessageSink : public MessageSink {
public:
    enum class Kind { Inform, Error, Ask };
    struct Message {
        Kind kind;
        QString text;
        QString caption;
    };

    void inform(const QString& text, const QString& caption = QString()) override {
        messages.push_back({Kind::Inform, text, caption});
    }
    void error(const QString& text, const QString& caption = QString()) override {
        messages.push_back({Kind::Error, text, caption});
    }
    bool askYesNo(const QString& text, const QString& caption = QString()) override {
        messages.push_back({Kind::Ask, text, caption});
        if (answers.empty()) return defaultAnswer;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    QStringList texts() const {
        QStringList out;
        for (const auto& m : messages) out << m.text;
        return out;
    }
    QString last() const { return messages.empty() ? QString() : messages.back().text; }
    void clear() { messages.clear(); }

    std::vector<Message> messages;
    std::vector<bool> answers;
    bool defaultAnswer = true;
};

// A sink that says nothing and answers no: for headless runs.
class SilentMessageSink : public MessageSink {
public:
    void inform(const QString&, const QString& = QString()) override {}
    void error(const QString&, const QString& = QString()) override {}
    bool askYesNo(const QString&, const QString& = QString()) override { return false; }
};

}  // namespace platform
