#include "profile.h"

CProfile::CProfile(QString path) : m_path(std::move(path)) {}

std::string CProfile::GetProfileString(std::string_view, std::string_view,
                                       std::string_view fallback) const
{
    return std::string(fallback);
}

int CProfile::GetProfileInt(std::string_view, std::string_view, int fallback) const
{
    return fallback;
}

bool CProfile::WriteProfileString(std::string_view, std::string_view, std::string_view)
{
    return false;
}

bool CProfile::WriteProfileInt(std::string_view, std::string_view, int)
{
    return false;
}

QString DefaultProfilePath()
{
    return {};
}
