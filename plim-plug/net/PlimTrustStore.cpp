#include "PlimTrustStore.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace plim::net
{
namespace
{
bool readWholeFile (const std::string& path, std::string& contents)
{
    std::ifstream stream (path, std::ios::binary);
    if (! stream.is_open())
        return false;
    contents.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
    return ! stream.bad();
}

// mbedtls parses PEM only from a buffer whose length counts a final NUL.
int parseCertificates (mbedtls_x509_crt& chain, std::string contents)
{
    contents.push_back ('\0');
    return mbedtls_x509_crt_parse (&chain, reinterpret_cast<const unsigned char*> (contents.data()), contents.size());
}

int countCertificates (const mbedtls_x509_crt& chain)
{
    int count = 0;
    for (const auto* crt = &chain; crt != nullptr; crt = crt->next)
        if (crt->raw.len > 0)
            ++count;
    return count;
}
} // namespace

std::string loadCaBundle (mbedtls_x509_crt& chain, const TlsConfig& tls)
{
    std::string contents;
    if (! readWholeFile (tls.caBundlePath, contents))
        return "cannot open CA bundle: " + tls.caBundlePath;

    // A positive result counts certificates that failed while others parsed:
    // a caller's own bundle must parse completely.
    if (contents.empty() || parseCertificates (chain, std::move (contents)) != 0)
        return "failed to parse CA bundle: " + tls.caBundlePath;
    return {};
}

std::vector<std::string> systemRootStoreCandidates()
{
    std::vector<std::string> paths;
    if (const char* fromEnvironment = std::getenv ("SSL_CERT_FILE"); fromEnvironment != nullptr && *fromEnvironment != 0)
        paths.emplace_back (fromEnvironment);
    paths.emplace_back ("/etc/ssl/certs/ca-certificates.crt");
    paths.emplace_back ("/etc/pki/tls/certs/ca-bundle.crt");
    paths.emplace_back ("/etc/ssl/ca-bundle.pem");
    paths.emplace_back ("/etc/ssl/cert.pem");
    return paths;
}

std::string loadSystemRootStore (mbedtls_x509_crt& chain)
{
    std::string contents;
    bool opened = false;
    for (const auto& path : systemRootStoreCandidates())
        if ((opened = readWholeFile (path, contents)))
            break;

    // The texts keep the names the rest of the program knows this store by.
    if (! opened)
        return "cannot open Windows ROOT certificate store";

    // Like the Windows store, certificates that fail to parse are skipped.
    if (contents.empty() || parseCertificates (chain, std::move (contents)) < 0 || countCertificates (chain) == 0)
        return "Windows ROOT certificate store held no usable certificates";
    return {};
}
} // namespace plim::net
