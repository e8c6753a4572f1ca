#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstring>

// While it lives, the warnings logged in `category` are kept (and not printed); the handler
// before it is back once it is gone.
class LogCapture
{
public:
    explicit LogCapture(const char* category) : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QList<QString>& Warnings() const { return m_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        LogCapture* capture = s_current;
        if (capture && context.category &&
            std::strcmp(context.category, capture->m_category) == 0) {
            if (type == QtWarningMsg) {
                capture->m_warnings << text;
            }
            return;
        }
        if (capture && capture->m_previous) {
            capture->m_previous(type, context, text);
        }
    }

    static inline LogCapture* s_current = nullptr;
    const char* m_category;
    QtMessageHandler m_previous = nullptr;
    QList<QString> m_warnings;
};
