#pragma once

#include "qt_test_app.hpp"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

namespace tovra::test {

// A translator that answers every text of one context with the source in brackets
// ("[Automatic Server]") and no other, installed in the application for as long as it lives.
// It shows that a text goes through Qt's translators, and under which context, without the app's
// compiled translations (whose wording tests/app/l10n checks).
class MarkingTranslator : public QTranslator {
public:
    explicit MarkingTranslator(QString context) : m_context(std::move(context)) {
        qtApp();
        QCoreApplication::installTranslator(this);
    }
    ~MarkingTranslator() override { QCoreApplication::removeTranslator(this); }
    MarkingTranslator(const MarkingTranslator&) = delete;
    MarkingTranslator& operator=(const MarkingTranslator&) = delete;

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (m_context != QLatin1String(context)) return {};
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }

    // What a text of the context reads while this translator is installed.
    static QString marked(const char* source) {
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }

private:
    QString m_context;
};

}  // namespace tovra::test
