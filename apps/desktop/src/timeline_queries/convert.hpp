#pragma once

// Text between the toolkit and the rows: the rows hold UTF-8.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tarvine::desktop::timeline_queries {

[[nodiscard]] inline std::string utf8(const QString& s) { return s.toStdString(); }

[[nodiscard]] inline QString text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

[[nodiscard]] inline std::vector<std::string> strings(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

[[nodiscard]] inline QStringList texts(const std::vector<std::string>& list) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const std::string& s : list) out.append(text(s));
    return out;
}

}  // namespace tarvine::desktop::timeline_queries
