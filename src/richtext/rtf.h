#pragma once

#include <QString>

class QTextDocument;

namespace tarn::richtext {

/// True when the value is RTF markup (begins with "{\rtf"); any other value is plain text.
bool isRtf(QStringView value);

/// Fills the document from RTF. Never throws and never crashes: broken or truncated input yields
/// the readable text. Pictures and objects are skipped.
void readRtf(const QString& rtf, QTextDocument* document);

/// RTF for the document, as rich-edit controls write it (code page 1250, \uN for other letters).
QString writeRtf(const QTextDocument& document);

/// Fills the document from a stored value: RTF when isRtf(), otherwise plain text.
void setDocumentValue(QTextDocument* document, const QString& value);

/// The readable text of a stored value (RTF or plain).
QString toPlainText(const QString& value);

} // namespace tarn::richtext
