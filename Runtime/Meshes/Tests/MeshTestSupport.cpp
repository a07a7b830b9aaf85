/*
 * Sets up the object system once for the test program and gives the tests their meshes, their byte
 * streams and a text form to compare. The environment registers the mesh and probe classes, then
 * routes three mesh messages to a callback that notes their names in the probe. Tests make meshes
 * through the class registry, pass them through the write and read helpers, and compare the text
 * of DescribeMesh before and after. The recording physics keeps a journal of calls, so a test can
 * check both what was asked and in which order.
 */
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

#include <sstream>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"

namespace
{
// The cast holds because the callback is registered for the probe's class ID alone. The message
// data must name the mesh class as its type, whichever message arrives.
void RecordMessage(Object* receiver, int messageID, MessageData& data)
{
    EXPECT_EQ(data.type, Mesh::kClassID);
    static_cast<MeshUserProbe*>(receiver)->received.push_back(GetMessageHandler().GetMessageName(messageID));
}

class MeshEnvironment : public ::testing::Environment
{
public:
    // The order matters: classes are registered before the registry is initialised, the message
    // handler exists before callbacks are added to it, and the forwarders are set up last, when
    // the callbacks are known.
    void SetUp() override
    {
        Mesh::RegisterClass();
        MeshUserProbe::RegisterClass();
        InitializeClassRegistry();
        CreateMessageHandler();
        for (const MessageIdentifier* message : {&kOnDidModifyMesh, &kOnDidModifyMeshBounds, &kOnDidModifyMeshDelete})
            RegisterMessageCallback(MeshUserProbe::kClassID, *message, RecordMessage, 0);
        InitializeMessageForwarders();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new MeshEnvironment);
}

void MeshUserProbe::RegisterClass()
{
    RegisterClassAfterBase<MeshUserProbe, NamedObject>("MeshUserProbe", false);
}

void* RecordingPhysics::CreateKitMeshFromMesh(Mesh&, bool convex, const Matrix4x4f*, int)
{
    journal.push_back(convex ? "cook convex" : "cook triangle");
    // The handle is a counter dressed as a pointer: the first is 0x101. It is not null and differs
    // from call to call, which is enough for tests that compare handles, but it must not be
    // dereferenced.
    return reinterpret_cast<void*>(uintptr_t(++handles));
}

void* RecordingPhysics::CreateKitMeshFromCookedData(bool convex, const void* bytes, size_t size)
{
    // The bytes carry no terminator, so the size bounds the text: the four bytes h, u, l, l give
    // "baked convex hull".
    std::string text(static_cast<const char*>(bytes), size);
    journal.push_back((convex ? "baked convex " : "baked triangle ") + text);
    return reinterpret_cast<void*>(uintptr_t(++handles));
}

void MeshDeleter::operator()(Mesh* mesh) const { DeleteSingleObject(mesh); }

MeshPtr NewMesh(const char* name)
{
    // Creation goes through the class registry, so the environment's SetUp must have run. The mesh
    // is not awakened here and has no internal ID until a test calls AwakeAfterLoad.
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(Mesh::kClassID, 0, kMemDefault));
    mesh->SetName(name);
    return MeshPtr(mesh);
}

MeshPtr NewFilledMesh(UInt32 count, const std::vector<UInt32>& triangles)
{
    MeshPtr mesh = NewMesh();
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA32> colors;
    std::vector<float> uvs;
    for (UInt32 v = 0; v < count; ++v)
    {
        // Vertex 4 gets position (4, 0.5, -1), normal (0, 0, -1), red 40 and UV (0.5, 0.5). Red
        // wraps at vertex 26, where 260 becomes 4.
        positions.emplace_back(float(v), float(v % 3) * 0.5f, -float(v) * 0.25f);
        normals.emplace_back(0.0f, 0.0f, v % 2 ? 1.0f : -1.0f);
        colors.emplace_back(UInt8(v * 10), 20, 30, 255);
        uvs.push_back(float(v) / 8.0f);
        uvs.push_back(1.0f - float(v) / 8.0f);
    }
    // Positions go first: the other channel setters need the same count, and indices are checked
    // against it. With no triangles the index pointer may be null, which has to pass for a count
    // of 0.
    EXPECT_TRUE(mesh->SetVertices(positions.data(), count));
    EXPECT_TRUE(mesh->SetNormals(normals.data(), count));
    EXPECT_TRUE(mesh->SetColors32(colors.data(), count));
    EXPECT_TRUE(mesh->SetUv(0, uvs.data(), 2, count));
    EXPECT_TRUE(mesh->SetIndices(triangles.data(), UInt32(triangles.size()), 0, kPrimitiveTriangles, 0));
    return mesh;
}

std::vector<UInt8> WriteMesh(Mesh& mesh, bool swap, UInt32 options)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    if (swap)
    {
        StreamWriteTransferSwap transfer(options | kSwapEndianess);
        transfer.SetupWrite(writer);
        mesh.TransferStreamWriteSwap(transfer);
        transfer.CompleteWriting();
    }
    else
    {
        StreamWriteTransfer transfer(options);
        transfer.SetupWrite(writer);
        mesh.TransferStreamWrite(transfer);
        transfer.CompleteWriting();
    }
    return bytes;
}

void ReadMesh(Mesh& mesh, const std::vector<UInt8>& bytes, bool swap, UInt32 options)
{
    MemoryCacheReader reader(bytes);
    if (swap)
    {
        StreamReadTransferSwap transfer(options | kSwapEndianess);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        mesh.TransferStreamReadSwap(transfer);
        transfer.GetReader().EndRead();
    }
    else
    {
        StreamReadTransfer transfer(options);
        transfer.GetReader().InitRead(reader, 0, bytes.size());
        mesh.TransferStreamRead(transfer);
        transfer.GetReader().EndRead();
    }
}

void SafeReadMesh(Mesh& mesh, const TypeTree& stored, const std::vector<UInt8>& bytes, UInt32 options)
{
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    // Fields are looked up by name in the stored tree, so the record may lack fields or use an
    // older layout. The tree must describe these very bytes; their byte order comes from the
    // options, not from a separate transfer type.
    transfer.SetupReadFrom(stored.Root(), 0, bytes.size(), options);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    mesh.TransferSafeRead(transfer);
    transfer.GetReader().EndRead();
}

// Bytes are cast to int, since a stream would print them as characters. Floats print with six
// significant digits and some fields are sampled (two weights of an influence, for example), so
// tests for bit-exact results also compare written records.
std::string DescribeMesh(const Mesh& mesh)
{
    std::ostringstream out;
    const VertexData& data = mesh.GetVertexData();
    out << "name " << mesh.GetName() << " vertices " << data.GetVertexCount() << " channels " << data.GetChannelMask()
        << " size " << data.GetDataSize() << "\nbytes";
    for (UInt32 i = 0; i < data.GetDataSize() && data.GetDataPtr(); ++i)
        out << ' ' << int(data.GetDataPtr()[i]);
    out << "\nindices";
    for (UInt8 b : mesh.GetSharedData().m_IndexBuffer)
        out << ' ' << int(b);
    for (UInt32 s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& sub = mesh.GetSubMesh(s);
        out << "\nsub " << sub.topology << ' ' << sub.firstByte << ' ' << sub.indexCount << ' ' << sub.firstVertex << ' '
            << sub.vertexCount << ' ' << sub.localAABB.m_Center.x << ' ' << sub.localAABB.m_Extent.y;
    }
    out << "\nbounds " << mesh.GetBounds().m_Center.x << ' ' << mesh.GetBounds().m_Center.y << ' '
        << mesh.GetBounds().m_Extent.z << " compression " << int(mesh.GetMeshCompression()) << " readable "
        << mesh.GetIsReadable() << " usage " << mesh.GetMeshUsageFlags() << " root " << mesh.GetRootBoneNameHash();
    for (const BoneInfluence& b : mesh.GetSkin())
        out << "\nskin " << b.weight[0] << ' ' << b.weight[1] << ' ' << b.boneIndex[0] << ' ' << b.boneIndex[1];
    for (const Matrix4x4f& m : mesh.GetBindPoses())
        out << "\npose " << m.m_Data[0] << ' ' << m.m_Data[1] << ' ' << m.m_Data[12];
    const BlendShapeData& shapes = mesh.GetBlendShapeData();
    out << "\nshapes " << shapes.vertices.size() << ' ' << shapes.shapes.size() << ' ' << shapes.channels.size();
    for (const MeshBlendShapeChannel& c : shapes.channels)
        out << ' ' << c.name << ' ' << c.frameIndex << ' ' << c.frameCount;
    for (const BlendShapeVertex& v : shapes.vertices)
        out << " v" << v.index << ':' << v.vertex.x;
    return out.str();
}
