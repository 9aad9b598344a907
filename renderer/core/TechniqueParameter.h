#pragma once

#include "renderer/core/Technique.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace se {
class Object;
}

namespace kite {
namespace renderer {

class Texture2D;

// One typed uniform value: numbers, vectors, matrices and colours in an owned buffer or
// in an attached script typed array, or one or more retained textures.
class Technique::Parameter final {
public:
    // Numbers shared with script.
    enum class Type : uint8_t {
        UNKNOWN = 0,
        INT = 5,
        INT2 = 6,
        INT3 = 7,
        INT4 = 8,
        FLOAT = 13,
        FLOAT2 = 14,
        FLOAT3 = 15,
        FLOAT4 = 16,
        MAT2 = 18,
        MAT3 = 22,
        MAT4 = 26,
        TEXTURE_2D = 29,
        TEXTURE_CUBE = 31,
        COLOR3 = 99,
        COLOR4 = 100,
    };

    // The record's count and byte fields are 8 and 16 bits wide.
    static constexpr size_t kMaxCount = 255;
    static constexpr size_t kMaxBytes = 65535;

    // Components per array entry; 0 for textures and unknown numbers.
    static uint8_t getElements(Type type);
    static bool isIntType(Type type);
    static bool isFloatType(Type type);
    static bool isTextureType(Type type);

    Parameter();
    // The default value of a property of that type: zeros, alpha 1 for COLOR4, no
    // texture for the texture types.
    Parameter(const std::string& name, Type type);
    // INT..INT4 only. More entries than the record can count are refused with a log line.
    Parameter(const std::string& name, Type type, const int32_t* values, size_t count);
    // FLOAT..FLOAT4, MAT2..MAT4, COLOR3 and COLOR4 only; the same limits.
    Parameter(const std::string& name, Type type, const float* values, size_t count);
    // Reads the script array's memory in place while attached; an array longer than the
    // byte field holds is refused with a log line.
    Parameter(const std::string& name, Type type, se::Object* typedArray, size_t count);
    Parameter(const std::string& name, Type type, Texture2D* texture);
    // More than 255 textures are refused with a log line.
    Parameter(const std::string& name, Type type, const std::vector<Texture2D*>& textures);
    Parameter(const Parameter& other);
    Parameter& operator=(const Parameter& other);
    ~Parameter();

    // The bytes to upload (the attached array's, else the owned buffer), or the texture
    // (or texture-pointer array) for texture types; null without a value.
    void* getValue() const;
    Texture2D* getTexture() const;
    std::vector<Texture2D*> getTextureArray() const;
    const std::string& getName() const { return _name; }
    uint64_t getHashName() const { return _hashName; }
    Type getType() const { return _type; }
    uint8_t getCount() const { return _count; }
    uint16_t getBytes() const { return _bytes; }
    se::Object* getTypedArray() const { return _jsTypedArray; }

    // TEXTURE_2D only; keeps one retained texture.
    void setTexture(Texture2D* texture);

private:
    void setName(const std::string& name);
    bool fitsRecord(size_t count, size_t bytes);
    void copyNumbers(const void* values, size_t count);
    void attachTypedArray(se::Object* typedArray);
    // A texture list of count > 1 entries, each retained (a single texture is the value itself).
    void holdTextures(Texture2D* const* textures, size_t count);
    void copyValueFrom(const Parameter& other);
    void freeValue();

    uint8_t* _jsTypedArrayData = nullptr;
    se::Object* _jsTypedArray = nullptr;
    std::string _name;
    uint64_t _hashName = 0;
    uint8_t _count = 0;
    Type _type = Type::UNKNOWN;
    void* _value = nullptr;
    uint16_t _bytes = 0;
};

}  // namespace renderer
}  // namespace kite
