#include "Runtime/Meshes/Skinning/BlendShapeChannels.h"

#include <algorithm>

#include "Runtime/Meshes/Mesh.h"

namespace
{
template<class Predicate>
int FindChannel(const BlendShapeData& data, Predicate matches)
{
    const auto found = std::find_if(data.channels.begin(), data.channels.end(), matches);
    return found != data.channels.end() ? int(found - data.channels.begin()) : -1;
}
} // namespace

const std::string& GetChannelName(const BlendShapeData& data, int index)
{
    static const std::string empty;
    return index >= 0 && size_t(index) < data.channels.size() ? data.channels[size_t(index)].name : empty;
}

int GetChannelIndex(const BlendShapeData& data, const std::string& name)
{
    return FindChannel(data, [&](const MeshBlendShapeChannel& channel) { return channel.name == name; });
}

int GetChannelIndexByHash(const BlendShapeData& data, unsigned hash)
{
    return FindChannel(data, [&](const MeshBlendShapeChannel& channel) { return channel.nameHash == hash; });
}
