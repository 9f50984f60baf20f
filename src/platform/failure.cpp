/*
 * Turns a thrown Failure, or any other exception, into the text an error report shows, and joins
 * one message to the sentence that follows it.
 */
#include "platform/failure.h"

#include <new>

namespace tv {

Failure::Failure(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

QString describeException(std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort the exception by type. Failure comes before
        // std::exception, which it derives from, so its own description wins.
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

QString withSentence(const QString& text, const QString& next)
{
    const QString kept = text.trimmed();
    // For example, " Done " and "Next" give "Done. Next", while "Done!" gives "Done! Next".
    if (kept.isEmpty())
        return next;
    const QChar last = kept.back();
    const bool ended = last == u'.' || last == u'?' || last == u'!';
    return kept + (ended ? QStringLiteral(" ") : QStringLiteral(". ")) + next;
}

} // namespace tv
