#include "Runtime/CloudWebServices/FileStore/ServiceFileName.h"

#include "Runtime/Foundation/Logging/Log.h"

namespace KyvexEngine::CloudWebService
{
bool IsPlainServiceName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool CheckServiceFileName(const std::string& fileName)
{
    if (IsPlainServiceName(fileName))
        return true;
    // The text is cut at a NUL byte when logged.
    ErrorString(FormatString("Cloud service file name '%s' refused: a file of the service folder needs a plain name "
                             "(not empty, \".\" or \"..\", without '/', '\\' or NUL)",
                             fileName.c_str()));
    return false;
}
}
