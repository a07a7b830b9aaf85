/*
 * Finds blend-shape channels by position, name or name hash; both searches share FindChannel, a
 * linear scan from the front, so the first of several equal channels wins.
 */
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

const std::string& BlendShapeData::GetChannelName(int index) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)].name : empty;
}

int BlendShapeData::GetChannelIndex(const std::string& name) const
{
    return FindChannel(*this, [&](const MeshBlendShapeChannel& channel) { return channel.name == name; });
}

int BlendShapeData::GetChannelIndexByHash(unsigned hash) const
{
    return FindChannel(*this, [&](const MeshBlendShapeChannel& channel) { return channel.nameHash == hash; });
}
