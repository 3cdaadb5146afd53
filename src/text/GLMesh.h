#pragma once
// The text engine's mesh layer: vertex layouts, CPU-side quad meshes, the pair of shareable GL
// buffers that holds a mesh, the per-context vertex array (ShareMesh) pointed at whichever owner a
// context draws, and the process-wide queue that defers deleting shareable GL names (textures,
// buffers) to the next renderer that draws with a context current.
//
// Buffers and textures are shared between contexts, vertex arrays are not: owners keep a
// BufferObject and a MeshData, every drawing context keeps its own ShareMesh.

#include <epoxy/gl.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace glte {

#pragma pack(push, 1)
struct V4F {
    float x = 0, y = 0, z = 0, w = 0;
};
struct V4F_T2F {
    float x = 0, y = 0, z = 0, w = 0;
    float s = 0, t = 0;
};
// Colours are 0xAARRGGBB (bytes blue, green, red, alpha in memory).
struct V4F_T2F_C1U_B4U_S4U {
    float x = 0, y = 0, z = 0, w = 0;
    float s = 0, t = 0;
    std::uint32_t textColor = 0;
    std::uint32_t borderColor = 0;
    std::uint32_t borderSize = 0;
    std::uint32_t borderBlur = 0;
    std::uint32_t shadowColor = 0;
    float shadowX = 0, shadowY = 0, shadowSize = 0, shadowBlur = 0;
};
#pragma pack(pop)
static_assert(sizeof(V4F) == 16 && sizeof(V4F_T2F) == 24 && sizeof(V4F_T2F_C1U_B4U_S4U) == 60);

// The process-wide queue of deferred deletions of shareable GL names. Queuing is safe on any
// thread; flush runs on a thread with a context current.
class GLDeleteQueue {
public:
    using Deleter = std::function<void(GLuint)>;

    static GLDeleteQueue& instance();

    // Queues a deleter for a name (0: nothing is queued).
    void enqueue(Deleter deleter, GLuint name);
    void deleteTexture(GLuint name);
    void deleteBuffer(GLuint name);
    // Runs every deletion queued so far, outside the lock; deletions queued meanwhile wait for the
    // next flush.
    void flush();
    // Entries waiting for the next flush.
    std::size_t pending() const;

private:
    struct Entry {
        Deleter deleter;
        GLuint name = 0;
    };
    GLDeleteQueue();

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

// The vertex buffer and index buffer names of a mesh owner. Always held by shared pointer; its
// destruction queues both names for deletion (never calls GL itself).
struct BufferObject {
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;

    BufferObject() = default;
    ~BufferObject();
    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;
};

// Indices first, then vertices: 4 vertices and 6 indices per quad once quads are reserved.
template <class Vertex>
struct MeshData {
    std::vector<std::uint32_t> indices;
    std::vector<Vertex> vertices;

    MeshData() = default;
    MeshData(std::size_t indexCapacity, std::size_t vertexCapacity) {
        indices.reserve(indexCapacity);
        vertices.reserve(vertexCapacity);
    }
    bool hasData() const { return !indices.empty() && !vertices.empty(); }
    std::size_t quadCount() const { return vertices.size() / 4; }
};

// Grows the mesh to n quads, writing the index pattern of each new quad. False (nothing changed)
// when it already holds n quads or more; true when the arrays grew and the GL buffers must be
// re-specified whole.
template <class Vertex>
bool reserveQuads(MeshData<Vertex>& mesh, std::size_t n) {
    if (mesh.vertices.size() >= 4 * n) {
        return false;
    }
    const std::size_t oldQuads = mesh.vertices.size() / 4;
    mesh.vertices.resize(4 * n);
    mesh.indices.resize(6 * n);
    for (std::size_t q = oldQuads; q < n; ++q) {
        const auto base = static_cast<std::uint32_t>(4 * q);
        std::uint32_t* out = &mesh.indices[6 * q];
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base + 1;
        out[4] = base + 3;
        out[5] = base + 2;
    }
    return true;
}

struct GLImageQuad {
    static bool reserve(MeshData<V4F_T2F>& mesh, std::size_t n) { return reserveQuads(mesh, n); }
};
struct GLTextQuad {
    static bool reserve(MeshData<V4F_T2F_C1U_B4U_S4U>& mesh, std::size_t n) { return reserveQuads(mesh, n); }
};
struct GLColorQuad {
    static bool reserve(MeshData<V4F>& mesh, std::size_t n) { return reserveQuads(mesh, n); }
    // Reserves quad i and writes its corners (x+dx, y+dy), (x+w+dx, y+dy), (x+dx, y+h+dy),
    // (x+w+dx, y+h+dy) at depth z; returns the reserve result.
    static bool writeQuad(MeshData<V4F>& mesh, std::size_t i, float x, float y, float width, float height, float dx,
                          float dy, float z);
};

// Each binder points a VAO at the buffers of one layout (attribute locations of the text programs).
struct ImageMeshBinder {
    static void bind(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer);
};
struct TextMeshBinder {
    static void bind(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer);
};
struct ColorMeshBinder {
    static void bind(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer);
};

// Generates the buffer names still 0.
void generateBufferNames(BufferObject& buffers);

// A drawing context's vertex array over one owner's buffers and mesh. Create, attach and destroy
// it with its own context current (the VAO is deleted at once).
template <class Vertex, class Quad, class Binder>
class ShareMesh {
public:
    ShareMesh(std::shared_ptr<BufferObject> buffers, std::shared_ptr<MeshData<Vertex>> mesh)
        : buffers_(std::move(buffers)), mesh_(std::move(mesh)) {
        generateBufferNames(*buffers_);
        if (vao_ == 0) {
            glGenVertexArrays(1, &vao_);
            rebind();
        }
    }
    virtual ~ShareMesh() {
        mesh_.reset();
        buffers_.reset();
        if (vao_ != 0) {
            glDeleteVertexArrays(1, &vao_);
        }
    }
    ShareMesh(const ShareMesh&) = delete;
    ShareMesh& operator=(const ShareMesh&) = delete;

    // Points the VAO at another owner; nothing happens when it already points at this one.
    // Returns whether it re-attached.
    bool attach(const std::shared_ptr<BufferObject>& buffers, const std::shared_ptr<MeshData<Vertex>>& mesh) {
        if (buffers == buffers_ && mesh == mesh_) {
            return false;
        }
        buffers_ = buffers;
        mesh_ = mesh;
        generateBufferNames(*buffers_);
        rebind();
        return true;
    }

    GLuint vao() const { return vao_; }
    const std::shared_ptr<BufferObject>& buffers() const { return buffers_; }
    const std::shared_ptr<MeshData<Vertex>>& mesh() const { return mesh_; }
    // How often the binder ran on this VAO.
    int bindCount() const { return bindCount_; }

    // The upload rule: re-specify both buffers whole after a reserve that grew the arrays,
    // otherwise update `count` quads from `first` (count -1: all).
    void upload(bool grew, std::size_t first, long count) {
        if (grew) {
            uploadAll();
        } else {
            updateQuad(first, count);
        }
    }
    void uploadAll() {
        glBindBuffer(GL_ARRAY_BUFFER, buffers_->vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh_->vertices.size() * sizeof(Vertex)),
                     mesh_->vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_->indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh_->indices.size() * sizeof(std::uint32_t)),
                     mesh_->indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    void updateQuad(std::size_t first, long count) {
        assert(mesh_->hasData());
        const std::size_t quads = count < 0 ? mesh_->quadCount() - first : static_cast<std::size_t>(count);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_->vertexBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * 4 * sizeof(Vertex)),
                        static_cast<GLsizeiptr>(quads * 4 * sizeof(Vertex)), &mesh_->vertices[first * 4]);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_->indexBuffer);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first * 6 * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>(quads * 6 * sizeof(std::uint32_t)), &mesh_->indices[first * 6]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

private:
    void rebind() {
        Binder::bind(vao_, buffers_->indexBuffer, buffers_->vertexBuffer);
        ++bindCount_;
    }

    GLuint vao_ = 0;
    std::shared_ptr<BufferObject> buffers_;
    std::shared_ptr<MeshData<Vertex>> mesh_;
    int bindCount_ = 0;
};

using ImageShareMesh = ShareMesh<V4F_T2F, GLImageQuad, ImageMeshBinder>;
using TextShareMesh = ShareMesh<V4F_T2F_C1U_B4U_S4U, GLTextQuad, TextMeshBinder>;
using ColorShareMesh = ShareMesh<V4F, GLColorQuad, ColorMeshBinder>;

}  // namespace glte
