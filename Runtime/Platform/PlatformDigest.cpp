#include "Runtime/Platform/PlatformDigest.h"

#include <openssl/evp.h>

bool ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
  unsigned int written = 0;
  return EVP_Digest(data, length, digest, &written, EVP_md5(), nullptr) == 1 && written == 16;
}
