/*
 * Does the GL work behind the mesh templates: it describes the vertex layouts to a vertex array,
 * generates buffer names, writes colour quads and defers the deletion of GL names. A BufferObject
 * may die on a thread without a context, so its destructor only queues its names; a later flush on
 * a thread with a context makes the GL calls. The binders and generateBufferNames call GL directly
 * and need a current context.
 */
#include "text/GLMesh.h"

#include <utility>

namespace glte {

namespace {

constexpr std::size_t kInitialQueueRoom = 1024;

// With a buffer bound to GL_ARRAY_BUFFER, GL takes the pointer argument as a byte offset into that
// buffer.
const void* byteOffset(std::size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

// The vertex array must be bound first, because the index buffer binding is recorded in whichever
// one is current.
void beginBinding(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
}

void endBinding() {
    // The vertex array is released before the buffers; unbinding the index buffer while it was
    // still bound would detach the index buffer from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void floatAttribute(GLuint location, GLint components, GLenum type, bool normalised, GLsizei stride,
                    std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, type, normalised ? GL_TRUE : GL_FALSE, stride, byteOffset(offset));
}

}  // namespace

GLDeleteQueue::GLDeleteQueue() {
    entries_.reserve(kInitialQueueRoom);
}

GLDeleteQueue& GLDeleteQueue::instance() {
    // Never destroyed: glyph images held by other process-wide objects queue their textures while
    // the process exits, in whatever order those objects go.
    static GLDeleteQueue* queue = new GLDeleteQueue();
    return *queue;
}

// Name 0 is ignored, so owners can hand over names they never generated. The entry is built before
// the lock is taken, which keeps the locked part short.
void GLDeleteQueue::enqueue(Deleter deleter, GLuint name) {
    if (name == 0) {
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->deleter = std::move(deleter);
    entry->name = name;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(std::move(entry));
}

void GLDeleteQueue::deleteTexture(GLuint name) {
    enqueue([](GLuint texture) { glDeleteTextures(1, &texture); }, name);
}

void GLDeleteQueue::deleteBuffer(GLuint name) {
    enqueue([](GLuint buffer) { glDeleteBuffers(1, &buffer); }, name);
}

void GLDeleteQueue::flush() {
    std::vector<std::unique_ptr<Entry>> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping empties the queue in one step. The deleters then run unlocked, so one that
        // queues another deletion does not block on the mutex.
        taken.swap(entries_);
        entries_.reserve(kInitialQueueRoom);
    }
    for (std::unique_ptr<Entry>& entry : taken) {
        if (entry->deleter && entry->name != 0) {
            entry->deleter(entry->name);
        }
        entry.reset();
    }
}

std::size_t GLDeleteQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

BufferObject::~BufferObject() {
    GLDeleteQueue& queue = GLDeleteQueue::instance();
    queue.deleteBuffer(vertexBuffer);
    vertexBuffer = 0;
    queue.deleteBuffer(indexBuffer);
    indexBuffer = 0;
}

void generateBufferNames(BufferObject& buffers) {
    // Names already present are kept, so several drawing contexts can call this for the same owner
    // and share its buffers.
    if (buffers.vertexBuffer == 0) {
        glGenBuffers(1, &buffers.vertexBuffer);
    }
    if (buffers.indexBuffer == 0) {
        glGenBuffers(1, &buffers.indexBuffer);
    }
}

bool GLColorQuad::writeQuad(MeshData<V4F>& mesh, std::size_t i, float x, float y, float width, float height,
                            float dx, float dy, float z) {
    // Growing may move the vertices, so the pointer is taken only afterwards. Quad i = 2 needs 3
    // quads and fills vertices 8 to 11.
    const bool grew = reserve(mesh, i + 1);
    V4F* v = &mesh.vertices[4 * i];
    v[0] = {x + dx, y + dy, z, 1.0f};
    v[1] = {x + width + dx, y + dy, z, 1.0f};
    v[2] = {x + dx, y + height + dy, z, 1.0f};
    v[3] = {x + width + dx, y + height + dy, z, 1.0f};
    return grew;
}

void ImageMeshBinder::bind(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer) {
    constexpr GLsizei stride = sizeof(V4F_T2F);
    beginBinding(vao, indexBuffer, vertexBuffer);
    floatAttribute(0, 4, GL_FLOAT, false, stride, 0);
    floatAttribute(1, 2, GL_FLOAT, false, stride, 16);
    endBinding();
}

// The offsets follow the packed 60-byte vertex: position at 0, texture coordinates at 16, text
// colour at 24, border colour at 28, border size and blur at 32, shadow colour at 40 and four
// shadow floats at 44. Change the struct and these numbers together.
void TextMeshBinder::bind(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer) {
    constexpr GLsizei stride = sizeof(V4F_T2F_C1U_B4U_S4U);
    beginBinding(vao, indexBuffer, vertexBuffer);
    floatAttribute(0, 4, GL_FLOAT, false, stride, 0);
    floatAttribute(1, 2, GL_FLOAT, false, stride, 16);
    // Normalised bytes reach the shader as 0 to 1, in memory order, so the first component is
    // blue.
    floatAttribute(2, 4, GL_UNSIGNED_BYTE, true, stride, 24);
    floatAttribute(3, 4, GL_UNSIGNED_BYTE, true, stride, 28);
    // Border size and blur are integers read as uvec2: they take the integer path.
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 2, GL_UNSIGNED_INT, stride, byteOffset(32));
    floatAttribute(5, 4, GL_UNSIGNED_BYTE, true, stride, 40);
    floatAttribute(6, 4, GL_FLOAT, false, stride, 44);
    endBinding();
}

void ColorMeshBinder::bind(GLuint vao, GLuint indexBuffer, GLuint vertexBuffer) {
    beginBinding(vao, indexBuffer, vertexBuffer);
    floatAttribute(0, 4, GL_FLOAT, false, sizeof(V4F), 0);
    endBinding();
}

}  // namespace glte
