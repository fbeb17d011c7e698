// The authentication-information printer: the caller's record as its image,
// whose lines the line model writes, one formatted write each (the principal
// name on Linux excepted, see principal_name.cpp).
#include "coauthinfo.hpp"

#include "output/lines.hpp"

#include <cstdint>

namespace qax {

CoauthinfoImage coauthinfo_image(const COAUTHINFO &record)
{
    CoauthinfoImage image{};
    image.dwAuthnSvc = record.dwAuthnSvc;
    image.dwAuthzSvc = record.dwAuthzSvc;
    image.pwszServerPrincName = reinterpret_cast<std::uintptr_t>(record.pwszServerPrincName);
    image.dwAuthnLevel = record.dwAuthnLevel;
    image.dwImpersonationLevel = record.dwImpersonationLevel;
    image.pAuthIdentityData = reinterpret_cast<std::uintptr_t>(record.pAuthIdentityData);
    image.dwCapabilities = record.dwCapabilities;
    image.form = PointerForm::live;
    return image;
}

void print_coauthinfo(std::FILE *stream, const COAUTHINFO *record)
{
    if (stream == nullptr || record == nullptr) {
        return;
    }
    const CoauthinfoImage image = coauthinfo_image(*record);
    print_record(stream, &image, coauthinfo_descriptor);
}

} // namespace qax
