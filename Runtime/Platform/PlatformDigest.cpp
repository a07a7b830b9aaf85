/*
 * Computes both digests with OpenSSL's one-shot EVP_Digest.
 */
#include "Runtime/Platform/PlatformDigest.h"

#include <openssl/evp.h>

#include <cstdio>

bool ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
  unsigned int written = 0;
  return EVP_Digest(data, length, digest, &written, EVP_md5(), nullptr) == 1 && written == 16;
}

std::string SHA1HexDigest(const void* data, size_t length)
{
  uint8_t digest[20] = {};
  unsigned int written = 0;
  EVP_Digest(data, length, digest, &written, EVP_sha1(), nullptr);
  std::string hex(40, '\0');
  // Each round writes two digits and a terminator, which the next round overwrites; the last falls
  // on the string's own.
  for (int i = 0; i < 20; ++i)
    std::snprintf(&hex[2 * i], 3, "%02x", digest[i]);
  return hex;
}
