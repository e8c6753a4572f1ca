#include "platform/profile.h"

#include "platform/profilelock.h"
#include "platform/profiletext.h"
#include "platform/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

using namespace profiletext;

namespace
{

QString ExecutableBaseName()
{
    const QString executable = QCoreApplication::instance()
                                   ? QCoreApplication::applicationFilePath()
                                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString name = QFileInfo(executable).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

std::string CProfile::CSnapshot::GetProfileString(std::string_view section, std::string_view key,
                                                  std::string_view fallback) const
{
    const std::optional<QByteArray> value = ValueIn(m_data, section, key);
    if (!value) {
        return std::string(fallback);
    }
    return value->toStdString();
}

int CProfile::CSnapshot::GetProfileInt(std::string_view section, std::string_view key,
                                       int fallback) const
{
    const std::optional<QByteArray> value = ValueIn(m_data, section, key);
    if (!value) {
        return fallback;
    }
    qsizetype pos = 0;
    bool negative = false;
    if (pos < value->size() && (value->at(pos) == '+' || value->at(pos) == '-')) {
        negative = value->at(pos++) == '-';
    }
    long long magnitude = 0;
    for (; pos < value->size() && value->at(pos) >= '0' && value->at(pos) <= '9'; ++pos) {
        magnitude = std::min(magnitude * 10 + (value->at(pos) - '0'), 1LL + INT_MAX);
    }
    const long long number = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

CProfile::CProfile(QString path) : m_path(std::move(path)) {}

CProfile::CSnapshot CProfile::Load(QString* problem) const
{
    CSnapshot snapshot;
    const std::optional<QString> real = ResolveSymbolicLinks(m_path);
    if (!real) {
        if (problem) {
            *problem = QString::fromLocal8Bit(std::strerror(ELOOP));
        }
        return snapshot;
    }
    // A device or pipe is refused before its lock file is even looked for.
    if (const std::optional<QString> notRegular = NotRegularFileProblem(*real)) {
        if (problem) {
            *problem = *notRegular;
        }
        return snapshot;
    }
    const SharedLock lock(*real + QStringLiteral(".lock"));
    RegularFileRead read = ReadProfileFile(*real);
    if (read.status == RegularFileRead::Status::Read) {
        snapshot.m_data = std::move(read.data);
    } else if (problem) {
        *problem = read.problem;
    }
    return snapshot;
}

std::string CProfile::GetProfileString(std::string_view section, std::string_view key,
                                       std::string_view fallback) const
{
    return Load().GetProfileString(section, key, fallback);
}

int CProfile::GetProfileInt(std::string_view section, std::string_view key, int fallback) const
{
    return Load().GetProfileInt(section, key, fallback);
}

bool IsOneLine(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), IsLineBreak);
}

QString DefaultProfilePath()
{
    QString directory = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative directory is invalid and is ignored, as the base-directory rules say.
    if (directory.isEmpty() || QDir::isRelativePath(directory)) {
        directory = QDir::homePath() + QStringLiteral("/.config");
    }
    return directory + u'/' + ExecutableBaseName() + QStringLiteral(".INI");
}
