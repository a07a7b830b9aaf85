/*
 * Keeps one process-wide service table, created on first use; the setter overwrites it in place.
 */
#include "Runtime/Shaders/ShaderAssetServices.h"

namespace
{
ShaderAssetServices& Services()
{
  static ShaderAssetServices services;
  return services;
}
} // namespace

void SetShaderAssetServices(const ShaderAssetServices& services) { Services() = services; }
const ShaderAssetServices& GetShaderAssetServices() { return Services(); }
