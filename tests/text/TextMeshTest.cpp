/*
 * Checks how quad meshes grow in memory and how their GL buffers are made, attached and released.
 * The plain tests run without the GL fixture; their queue entries use deleters that merely record
 * names. In the fixture tests a share mesh creates the buffer names for a shared owner, and when
 * the last reference to that owner goes the names enter a process-wide queue that deletes them on
 * a flush. Tests that count pending entries flush first, because earlier tests share that queue.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GlTestSupport.h"
#include "text/GLMesh.h"

using namespace glte;

namespace {

struct ReserveCase {
    const char* name;
    std::size_t initialQuads;
    std::size_t requested;
    bool grows;
};

}  // namespace

TEST(TextMeshTest, ReserveGrowsOnlyBeyondTheCurrentQuadCount) {
    const ReserveCase cases[] = {
        {"zero quads on empty", 0, 0, false}, {"fewer than held", 3, 2, false}, {"as many as held", 2, 2, false},
        {"first quad", 0, 1, true},           {"one more", 2, 3, true},
    };
    for (const ReserveCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData<V4F_T2F> mesh(12, 8);
        reserveQuads(mesh, c.initialQuads);
        for (std::uint32_t& index : mesh.indices) {
            index = 999;  // anything a grow would overwrite shows
        }
        const auto before = mesh.indices;
        const std::size_t vertices = mesh.vertices.size();
        // The request is a total, not an addition: with 2 quads held, asking for 3 leaves 12
        // vertices and 18 indices. The result tells whether the mesh grew.
        EXPECT_EQ(GLImageQuad::reserve(mesh, c.requested), c.grows);
        if (c.grows) {
            EXPECT_EQ(mesh.vertices.size(), 4 * c.requested);
            EXPECT_EQ(mesh.indices.size(), 6 * c.requested);
        } else {
            EXPECT_EQ(mesh.vertices.size(), vertices);
            EXPECT_EQ(mesh.indices, before);
        }
    }
}

TEST(TextMeshTest, GrowingWritesTheIndexPatternOfNewQuadsOnly) {
    MeshData<V4F_T2F_C1U_B4U_S4U> mesh(96, 64);
    ASSERT_TRUE(GLTextQuad::reserve(mesh, 1));
    // Two triangles that share the edge between corners 1 and 2. Quad n adds 4 * n to each index,
    // so the third quad starts at 8.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
    // Values that the pattern never produces here, so rewriting the first quad during the next
    // grow would be noticed.
    mesh.indices.assign({40, 41, 42, 43, 44, 45});
    ASSERT_TRUE(GLTextQuad::reserve(mesh, 3));
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{40, 41, 42, 43, 44, 45, 4, 5, 6, 5, 7, 6, 8, 9, 10, 9, 11, 10}));
    EXPECT_EQ(mesh.vertices.size(), 12u);
}

TEST(TextMeshTest, ColorQuadWritesItsCornersWithOffsetAndDepth) {
    MeshData<V4F> mesh(12, 8);
    // Writing quad 1 into an empty mesh makes room for quad 0 as well, hence 8 vertices, with the
    // written corners starting at 4. True means that the mesh grew.
    EXPECT_TRUE(GLColorQuad::writeQuad(mesh, 1, 10, 20, 30, 40, 1, 2, 0.01f));
    ASSERT_EQ(mesh.vertices.size(), 8u);
    // Left is 10 + 1 = 11 and right 10 + 30 + 1 = 41; the y values are 20 + 2 = 22 and 20 + 40 + 2
    // = 62. This corner order is the one the index pattern expects.
    const V4F expected[] = {{11, 22, 0.01f, 1}, {41, 22, 0.01f, 1}, {11, 62, 0.01f, 1}, {41, 62, 0.01f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh.vertices[4 + i].x, expected[i].x);
        EXPECT_FLOAT_EQ(mesh.vertices[4 + i].y, expected[i].y);
        EXPECT_FLOAT_EQ(mesh.vertices[4 + i].z, expected[i].z);
        EXPECT_FLOAT_EQ(mesh.vertices[4 + i].w, 1.0f);
    }
    // Quad 0 already has room, so nothing grows.
    EXPECT_FALSE(GLColorQuad::writeQuad(mesh, 0, 0, 0, 1, 1, 0, 0, 0));
}

TEST(TextMeshTest, DeleteQueueIgnoresNameZeroAndKeepsDeletionsQueuedDuringAFlush) {
    GLDeleteQueue& queue = GLDeleteQueue::instance();
    queue.flush();
    queue.deleteTexture(0);
    queue.deleteBuffer(0);
    queue.enqueue([](GLuint) { ADD_FAILURE() << "name 0 must not be queued"; }, 0);
    EXPECT_EQ(queue.pending(), 0u);
    queue.flush();  // an empty flush does nothing

    std::vector<GLuint> deleted;
    queue.enqueue(
        [&](GLuint name) {
            deleted.push_back(name);
            // Another thread queues while this flush is running its deleters.
            std::thread other([&] { queue.enqueue([&](GLuint late) { deleted.push_back(late); }, 7); });
            // Joining inside the deleter would hang if the flush held a lock that enqueue needs
            // while it runs deleters.
            other.join();
        },
        5);
    queue.flush();
    EXPECT_EQ(deleted, (std::vector<GLuint>{5}));
    // The late entry is neither lost nor run by the flush in progress; it waits for the next one.
    EXPECT_EQ(queue.pending(), 1u);
    queue.flush();
    EXPECT_EQ(deleted, (std::vector<GLuint>{5, 7}));
    EXPECT_EQ(queue.pending(), 0u);
}

class TextMeshGlTest : public GlFixture {};

TEST_F(TextMeshGlTest, BufferNamesAreMadeByTheShareMeshAndQueuedWhenTheOwnerDies) {
    GLDeleteQueue::instance().flush();
    auto buffers = std::make_shared<BufferObject>();
    auto mesh = std::make_shared<MeshData<V4F_T2F>>(12, 8);
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    {
        // Lives only in this block, so its reference to the buffers is gone before the reset
        // below, which then drops the last one.
        ImageShareMesh share(buffers, mesh);
        EXPECT_NE(share.vao(), 0u);
        vertexBuffer = buffers->vertexBuffer;
        indexBuffer = buffers->indexBuffer;
        EXPECT_NE(vertexBuffer, 0u);
        EXPECT_NE(indexBuffer, 0u);
        ASSERT_TRUE(GLImageQuad::reserve(*mesh, 1));
        share.upload(true, 0, -1);
        share.upload(false, 0, 1);
    }
    EXPECT_TRUE(glIsBuffer(vertexBuffer));
    buffers.reset();  // the last owner: both names are queued, GL is not called
    EXPECT_EQ(GLDeleteQueue::instance().pending(), 2u);
    EXPECT_TRUE(glIsBuffer(vertexBuffer));
    GLDeleteQueue::instance().flush();
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_FALSE(glIsBuffer(indexBuffer));
}

TEST_F(TextMeshGlTest, DrawingTheSameOwnerAgainDoesNotReattach) {
    auto buffersA = std::make_shared<BufferObject>();
    auto meshA = std::make_shared<MeshData<V4F_T2F_C1U_B4U_S4U>>(96, 64);
    auto buffersB = std::make_shared<BufferObject>();
    auto meshB = std::make_shared<MeshData<V4F_T2F_C1U_B4U_S4U>>(96, 64);
    {
        TextShareMesh share(buffersA, meshA);
        // Construction counts as the first attach.
        EXPECT_EQ(share.bindCount(), 1);
        EXPECT_FALSE(share.attach(buffersA, meshA));
        EXPECT_EQ(share.bindCount(), 1);
        EXPECT_TRUE(share.attach(buffersB, meshB));
        EXPECT_EQ(share.bindCount(), 2);
        EXPECT_EQ(share.buffers(), buffersB);
        EXPECT_NE(buffersB->vertexBuffer, 0u);
        // Only the test's own pointer is left, so the binder does not keep old buffers alive.
        EXPECT_EQ(buffersA.use_count(), 1);  // the previous owner was let go
        GLint vao = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        EXPECT_EQ(vao, 0);  // the binder leaves no VAO bound
    }
    // Both owners are dropped and the queue flushed while the context is current, so no names are
    // left for a later test.
    buffersA.reset();
    buffersB.reset();
    GLDeleteQueue::instance().flush();
}
