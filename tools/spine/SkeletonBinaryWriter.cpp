/*
 * Serializes a loaded skeleton into the Spine binary layout in one forward pass. Writer walks the
 * SkeletonData and hands each value to Output, which appends it to the caller's buffer. A walk
 * beforehand gathers the shared strings into a numbered table; the header writes that table, and
 * later sections refer to its entries by number. Bones, slots, constraints and events are likewise
 * referred to by index, so the order of sections and of the fields inside them is the format
 * itself. Earlier bytes are not patched, so each count is worked out before its items are written.
 */
#include "tools/spine/SkeletonBinaryWriter.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>

#include "spine/runtime/Animation.h"
#include "spine/runtime/AttachmentTimeline.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/BoundingBoxAttachment.h"
#include "spine/runtime/ClippingAttachment.h"
#include "spine/runtime/ColorTimeline.h"
#include "spine/runtime/DeformTimeline.h"
#include "spine/runtime/DrawOrderTimeline.h"
#include "spine/runtime/Event.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/EventTimeline.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/IkConstraintTimeline.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/PathConstraintMixTimeline.h"
#include "spine/runtime/PathConstraintPositionTimeline.h"
#include "spine/runtime/PathConstraintSpacingTimeline.h"
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/ScaleTimeline.h"
#include "spine/runtime/ShearTimeline.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"

namespace kite {
namespace spinetool {

using namespace spine;

namespace {

// Encodes the primitive values of the format. Fixed-width numbers go out with the highest byte
// first, whatever the byte order of the machine.
class Output {
public:
    // Keeps a reference, so the vector must outlive this object.
    explicit Output(std::vector<unsigned char>& bytes) : _bytes(bytes) {}

    // Keeps the low eight bits, so -1 is written as 0xff, which a reader taking a signed byte sees
    // as -1 again.
    void byte(int value) { _bytes.push_back((unsigned char)value); }
    void boolean(bool value) { byte(value ? 1 : 0); }
    // Seven bits a byte, lowest group first, with the top bit set while more bytes follow. 300 is
    // written as 0xac 0x02: its low seven bits are 0x2c, and 2 remains after the shift. Zero still
    // takes one byte.
    void varint(unsigned int value) {
        while (value >= 0x80) {
            byte((int)((value & 0x7f) | 0x80));
            value >>= 7;
        }
        byte((int)value);
    }
    // With optimizePositive the bits go out as they are, and a negative value takes five bytes.
    // Otherwise the sign moves into the lowest bit, which keeps small values of either sign short:
    // 0, -1, 1, -2 become 0, 1, 2, 3.
    void varint(int value, bool optimizePositive) {
        varint(optimizePositive ? (unsigned int)value : (unsigned int)((value << 1) ^ (value >> 31)));
    }
    void int32(unsigned int value) {
        for (int shift = 24; shift >= 0; shift -= 8) byte((int)((value >> shift) & 0xff));
    }
    // Copies the bit pattern instead of converting the value, so 1.0f is written as 3f 80 00 00.
    void float32(float value) {
        unsigned int bits;
        std::memcpy(&bits, &value, 4);
        int32(bits);
    }
    void shortValue(unsigned short value) {
        byte(value >> 8);
        byte(value & 0xff);
    }
    // The length is stored plus one, which leaves 0 free for null: a null string is the single
    // byte 0, an empty one the byte 1, and "abc" is 4 followed by its three bytes. No terminator
    // is written.
    void string(const String& value) {
        if (value.isNull()) {
            varint(0u);
            return;
        }
        varint((unsigned int)value.length() + 1);
        for (size_t i = 0; i < value.length(); ++i) byte((unsigned char)value.buffer()[i]);
    }

private:
    std::vector<unsigned char>& _bytes;
};

// Rounds to the nearest step, so 0.5 gives 128. The value must lie in 0-1: a larger one would
// spill into the neighbouring channel when rgba and rgb shift the results together.
unsigned int channel(float value) { return (unsigned int)std::lround(value * 255); }
// Red ends up in the highest byte: (1, 0.5, 0, 1) packs to 0xff8000ff.
unsigned int rgba(const Color& c) { return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a); }
unsigned int rgb(const Color& c) { return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b); }

// Timelines grouped by the index they key, groups in the order they first appear (the
// order the JSON listed them, which a reader of the binary then keeps).
class OrderedGroups {
public:
    // Finds the group by a linear search and adds an empty one for a new key, so keys arriving as
    // 5, 2, 5 make the groups 5 and 2. The reference holds only until a later call adds a group,
    // because _groups may then move its elements.
    std::vector<Timeline*>& at(int key) {
        for (auto& group : _groups) {
            if (group.first == key) return group.second;
        }
        _groups.push_back({key, {}});
        return _groups.back().second;
    }
    size_t size() const { return _groups.size(); }
    std::vector<std::pair<int, std::vector<Timeline*>>>::iterator begin() { return _groups.begin(); }
    std::vector<std::pair<int, std::vector<Timeline*>>>::iterator end() { return _groups.end(); }

private:
    std::vector<std::pair<int, std::vector<Timeline*>>> _groups;
};

// Holds the walk over the skeleton and the string table that its sections share. The public
// methods are meant to run once each, in the order they are declared, because each continues the
// bytes where the one before it stopped.
class Writer {
public:
    Writer(SkeletonData& data, bool nonessential, Output& out) : _data(data), _nonessential(nonessential), _out(out) {}

    void collectStrings();
    void header();
    void bones();
    void slots();
    void constraints();
    void skins();
    void events();
    void animations();

private:
    // Writes a string as its one-based place in the table, with 0 for null. The text must have
    // been gathered by collectStrings: operator[] would enter an unknown one with 0, and it would
    // then read back as null.
    void stringRef(const String& value) {
        if (value.isNull()) {
            _out.varint(0u);
            return;
        }
        _out.varint((unsigned int)_refs[value.buffer()]);
    }
    // The number is taken after the push, so the first string gets 1 and 0 stays free for null. A
    // text seen before keeps its first number and is not stored again.
    void addRef(const String& value) {
        if (value.isNull() || _refs.count(value.buffer())) return;
        _order.push_back(value.buffer());
        _refs[value.buffer()] = (int)_order.size();
    }
    // Compares pointers, not contents. The item must be in the list, since the 0 returned
    // otherwise is also the index of the first item.
    template <typename T>
    int indexOf(Vector<T*>& items, T* item) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] == item) return (int)i;
        }
        return 0;
    }
    // Writes each bone's own index rather than its place in this list, so the indices must match
    // the order in which bones() writes them.
    void boneList(Vector<BoneData*>& bones) {
        _out.varint((unsigned int)bones.size());
        for (size_t i = 0; i < bones.size(); ++i) _out.varint((unsigned int)bones[i]->getIndex());
    }
    void skin(Skin& skin, bool isDefault);
    void attachment(Skin& skin, size_t slotIndex, Attachment* attachment);
    void vertices(VertexAttachment& attachment);
    void curve(CurveTimeline& timeline, size_t frame);
    String linkedParentSkin(MeshAttachment* parent, size_t slotIndex);

    SkeletonData& _data;
    // Also written into the header, which tells a reader whether the optional fields are there.
    // Each section has to test this same flag, or the bytes after its optional fields would be
    // misread.
    bool _nonessential;
    Output& _out;
    // Text to one-based number; keyed by content, so equal strings from different objects share
    // one entry.
    std::map<std::string, int> _refs;
    // The same texts in number order: the string numbered n is at n - 1.
    std::vector<std::string> _order;
};

// Has to visit each string that a later section passes to stringRef. A new stringRef call
// therefore needs its string added here too. Names of bones, slots, constraints and animations are
// missing on purpose, as those are written in full where they occur.
void Writer::collectStrings() {
    for (size_t i = 0; i < _data.getSlots().size(); ++i) addRef(_data.getSlots()[i]->getAttachmentName());
    for (size_t s = 0; s < _data.getSkins().size(); ++s) {
        Skin& skin = *_data.getSkins()[s];
        addRef(skin.getName());
        for (size_t i = 0; i < skin.getEntries().size(); ++i) {
            for (size_t j = 0; j < skin.getEntries()[i].size(); ++j) {
                Skin::AttachmentEntry& entry = skin.getEntries()[i][j];
                // The name under which the skin lists an attachment and the attachment's own name
                // can differ, and both are written as references.
                addRef(entry.name);
                addRef(entry.attachment->getName());
                if (RegionAttachment* r = dynamic_cast<RegionAttachment*>(entry.attachment)) addRef(r->getPath());
                if (MeshAttachment* m = dynamic_cast<MeshAttachment*>(entry.attachment)) {
                    addRef(m->getPath());
                    // A linked mesh is stored with its parent's name in place of geometry, so that
                    // name must be in the table as well.
                    if (m->getParentMesh()) addRef(m->getParentMesh()->getName());
                }
            }
        }
    }
    for (size_t i = 0; i < _data.getEvents().size(); ++i) addRef(_data.getEvents()[i]->getName());
    for (size_t a = 0; a < _data.getAnimations().size(); ++a) {
        Vector<Timeline*>& timelines = _data.getAnimations()[a]->getTimelines();
        for (size_t t = 0; t < timelines.size(); ++t) {
            if (AttachmentTimeline* at = dynamic_cast<AttachmentTimeline*>(timelines[t])) {
                for (size_t f = 0; f < at->getAttachmentNames().size(); ++f) addRef(at->getAttachmentNames()[f]);
            }
        }
    }
}

// Needs the finished string table, so collectStrings must have run. The table closes the header
// because the slots, skins, events and animations after it refer to its entries.
void Writer::header() {
    _out.string(_data.getHash());
    // Data without a version is labelled with the format version that this layout follows.
    _out.string(_data.getVersion().isNull() ? String("3.8.99") : _data.getVersion());
    _out.float32(_data.getX());
    _out.float32(_data.getY());
    _out.float32(_data.getWidth());
    _out.float32(_data.getHeight());
    _out.boolean(_nonessential);
    if (_nonessential) {
        _out.float32(_data.getFps());
        _out.string(_data.getImagesPath());
        _out.string(_data.getAudioPath());
    }
    _out.varint((unsigned int)_order.size());
    for (const std::string& text : _order) _out.string(String(text.c_str()));
}

void Writer::bones() {
    Vector<BoneData*>& bones = _data.getBones();
    _out.varint((unsigned int)bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneData& b = *bones[i];
        _out.string(b.getName());
        // The first bone is the root and has no parent field at all, so a reader must skip the
        // field for it too.
        if (i > 0) _out.varint((unsigned int)(b.getParent() ? b.getParent()->getIndex() : 0));
        _out.float32(b.getRotation());
        _out.float32(b.getX());
        _out.float32(b.getY());
        _out.float32(b.getScaleX());
        _out.float32(b.getScaleY());
        _out.float32(b.getShearX());
        _out.float32(b.getShearY());
        _out.float32(b.getLength());
        _out.varint((unsigned int)b.getTransformMode());
        _out.boolean(b.isSkinRequired());
        // Colour of a bone is optional information, unlike that of a slot, which is written
        // regardless of the flag.
        if (_nonessential) _out.int32(rgba(b.getColor()));
    }
}

void Writer::slots() {
    Vector<SlotData*>& slots = _data.getSlots();
    _out.varint((unsigned int)slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        SlotData& s = *slots[i];
        _out.string(s.getName());
        _out.varint((unsigned int)s.getBoneData().getIndex());
        _out.int32(rgba(s.getColor()));
        // The all-ones value marks a slot without a dark colour. It cannot be mistaken for a real
        // one, as rgb leaves the top byte zero and white is 0x00ffffff.
        _out.int32(s.hasDarkColor() ? rgb(s.getDarkColor()) : 0xffffffffu);
        stringRef(s.getAttachmentName());
        _out.varint((unsigned int)s.getBlendMode());
    }
}

// Writes three lists, one for each kind: IK, transform, path. Within a list the position is the
// number by which skins and timelines refer to a constraint, while getOrder is separate data
// stored with it.
void Writer::constraints() {
    Vector<IkConstraintData*>& ik = _data.getIkConstraints();
    _out.varint((unsigned int)ik.size());
    for (size_t i = 0; i < ik.size(); ++i) {
        IkConstraintData& c = *ik[i];
        _out.string(c.getName());
        _out.varint((unsigned int)c.getOrder());
        _out.boolean(c.isSkinRequired());
        boneList(c.getBones());
        // The target is dereferenced without a test, here and for the transform constraints below,
        // so a constraint must have one.
        _out.varint((unsigned int)c.getTarget()->getIndex());
        _out.float32(c.getMix());
        _out.float32(c.getSoftness());
        // A signed direction in one byte: -1 is stored as 0xff.
        _out.byte(c.getBendDirection());
        _out.boolean(c.getCompress());
        _out.boolean(c.getStretch());
        _out.boolean(c.getUniform());
    }
    Vector<TransformConstraintData*>& transforms = _data.getTransformConstraints();
    _out.varint((unsigned int)transforms.size());
    for (size_t i = 0; i < transforms.size(); ++i) {
        TransformConstraintData& c = *transforms[i];
        _out.string(c.getName());
        _out.varint((unsigned int)c.getOrder());
        _out.boolean(c.isSkinRequired());
        boneList(c.getBones());
        _out.varint((unsigned int)c.getTarget()->getIndex());
        _out.boolean(c.isLocal());
        _out.boolean(c.isRelative());
        // The ten values are read back by position alone, so their order here is part of the
        // format: the six offsets first, then the four mixes.
        float values[10] = {c.getOffsetRotation(), c.getOffsetX(),    c.getOffsetY(),      c.getOffsetScaleX(),
                            c.getOffsetScaleY(),   c.getOffsetShearY(), c.getRotateMix(),    c.getTranslateMix(),
                            c.getScaleMix(),       c.getShearMix()};
        for (float v : values) _out.float32(v);
    }
    Vector<PathConstraintData*>& paths = _data.getPathConstraints();
    _out.varint((unsigned int)paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        PathConstraintData& c = *paths[i];
        _out.string(c.getName());
        _out.varint((unsigned int)c.getOrder());
        _out.boolean(c.isSkinRequired());
        boneList(c.getBones());
        // For a path constraint the target is a slot, so this index counts slots and not bones.
        _out.varint((unsigned int)c.getTarget()->getIndex());
        _out.varint((unsigned int)c.getPositionMode());
        _out.varint((unsigned int)c.getSpacingMode());
        _out.varint((unsigned int)c.getRotateMode());
        float values[5] = {c.getOffsetRotation(), c.getPosition(), c.getSpacing(), c.getRotateMix(), c.getTranslateMix()};
        for (float v : values) _out.float32(v);
    }
}

// Writes a flag for weighted vertices and then the data. The vertex count is not written here:
// callers put it out just before, and a reader needs it for both forms.
void Writer::vertices(VertexAttachment& a) {
    // The length counts coordinates, two for each vertex.
    size_t vertexCount = a.getWorldVerticesLength() / 2;
    if (a.getBones().size() == 0) {
        _out.boolean(false);
        for (size_t i = 0; i < a.getVertices().size(); ++i) _out.float32(a.getVertices()[i]);
        return;
    }
    _out.boolean(true);
    Vector<size_t>& bones = a.getBones();
    Vector<float>& weights = a.getVertices();
    // Three cursors run together: v over the vertices, b over bones, which holds a count followed
    // by that many indices for each vertex, and w over weights, three floats for each bone. With
    // bones 2, 0, 3, 1, 5 the first vertex takes bones 0 and 3 with floats 0-5, and the second
    // takes bone 5 with floats 6-8.
    for (size_t v = 0, b = 0, w = 0; v < vertexCount; ++v) {
        size_t count = bones[b++];
        _out.varint((unsigned int)count);
        for (size_t k = 0; k < count; ++k, w += 3) {
            _out.varint((unsigned int)bones[b++]);
            _out.float32(weights[w]);
            _out.float32(weights[w + 1]);
            _out.float32(weights[w + 2]);
        }
    }
}

// Finds the skin holding the parent mesh, by pointer and in the linked mesh's own slot. A parent
// in the default skin gives a default-constructed String, as that skin is written without a name.
String Writer::linkedParentSkin(MeshAttachment* parent, size_t slotIndex) {
    for (size_t s = 0; s < _data.getSkins().size(); ++s) {
        Skin* skin = _data.getSkins()[s];
        // A skin's entry list may be shorter than the slot number, so the bound is tested before
        // the list is indexed.
        for (size_t i = 0; slotIndex < skin->getEntries().size() && i < skin->getEntries()[slotIndex].size(); ++i) {
            if (skin->getEntries()[slotIndex][i].attachment == parent) return skin == _data.getDefaultSkin() ? String() : skin->getName();
        }
    }
    return String();
}

// Writes the name, a byte for the kind and then the fields of that kind. The byte alone tells a
// reader which fields follow, so numbers and field orders must stay as they are.
void Writer::attachment(Skin& skin, size_t slotIndex, Attachment* attachment) {
    stringRef(attachment->getName());
    if (RegionAttachment* r = dynamic_cast<RegionAttachment*>(attachment)) {
        _out.byte(0);
        stringRef(r->getPath());
        float values[7] = {r->getRotation(), r->getX(), r->getY(), r->getScaleX(), r->getScaleY(), r->getWidth(), r->getHeight()};
        for (float v : values) _out.float32(v);
        _out.int32(rgba(r->getColor()));
    } else if (BoundingBoxAttachment* b = dynamic_cast<BoundingBoxAttachment*>(attachment)) {
        _out.byte(1);
        _out.varint((unsigned int)(b->getWorldVerticesLength() / 2));
        vertices(*b);
        if (_nonessential) _out.int32(rgba(b->getColor()));
    } else if (MeshAttachment* m = dynamic_cast<MeshAttachment*>(attachment)) {
        // A linked mesh takes its vertices, UVs and triangles from the parent, so only the
        // reference to the parent and the mesh's own path, colour and size are stored, under a
        // kind of its own.
        if (m->getParentMesh()) {
            _out.byte(3);
            stringRef(m->getPath());
            _out.int32(rgba(m->getColor()));
            stringRef(linkedParentSkin(m->getParentMesh(), slotIndex));
            stringRef(m->getParentMesh()->getName());
            // True when the mesh follows the deform keys of another mesh, that is, when its deform
            // attachment is not itself.
            _out.boolean(m->getDeformAttachment() != m);
            if (_nonessential) {
                _out.float32(m->getWidth());
                _out.float32(m->getHeight());
            }
            return;
        }
        _out.byte(2);
        stringRef(m->getPath());
        _out.int32(rgba(m->getColor()));
        // This count also covers the UVs that follow: they have no count of their own, so there
        // must be two floats for each vertex.
        _out.varint((unsigned int)(m->getWorldVerticesLength() / 2));
        for (size_t i = 0; i < m->getRegionUVs().size(); ++i) _out.float32(m->getRegionUVs()[i]);
        _out.varint((unsigned int)m->getTriangles().size());
        for (size_t i = 0; i < m->getTriangles().size(); ++i) _out.shortValue(m->getTriangles()[i]);
        vertices(*m);
        // The hull length counts coordinates in memory and vertices in the file, so 8 is written
        // as 4.
        _out.varint((unsigned int)(m->getHullLength() / 2));
        if (_nonessential) {
            _out.varint((unsigned int)m->getEdges().size());
            for (size_t i = 0; i < m->getEdges().size(); ++i) _out.shortValue(m->getEdges()[i]);
            _out.float32(m->getWidth());
            _out.float32(m->getHeight());
        }
    } else if (PathAttachment* p = dynamic_cast<PathAttachment*>(attachment)) {
        _out.byte(4);
        _out.boolean(p->isClosed());
        _out.boolean(p->isConstantSpeed());
        _out.varint((unsigned int)(p->getWorldVerticesLength() / 2));
        vertices(*p);
        // The lengths carry no count either; a reader has to derive it from the vertex count
        // written above.
        for (size_t i = 0; i < p->getLengths().size(); ++i) _out.float32(p->getLengths()[i]);
        if (_nonessential) _out.int32(rgba(p->getColor()));
    } else if (PointAttachment* pt = dynamic_cast<PointAttachment*>(attachment)) {
        _out.byte(5);
        _out.float32(pt->getRotation());
        _out.float32(pt->getX());
        _out.float32(pt->getY());
        if (_nonessential) _out.int32(rgba(pt->getColor()));
    } else if (ClippingAttachment* c = dynamic_cast<ClippingAttachment*>(attachment)) {
        _out.byte(6);
        _out.varint((unsigned int)(c->getEndSlot() ? c->getEndSlot()->getIndex() : 0));
        _out.varint((unsigned int)(c->getWorldVerticesLength() / 2));
        vertices(*c);
        if (_nonessential) _out.int32(rgba(c->getColor()));
    }
}

// The default skin starts directly with its slot count. A named skin puts its name, bones and
// constraints before that, so a reader must know which of the two it is reading.
void Writer::skin(Skin& skin, bool isDefault) {
    if (!isDefault) {
        stringRef(skin.getName());
        boneList(skin.getBones());
        Vector<ConstraintData*>& constraints = skin.getConstraints();
        // The skin keeps its constraints in one mixed list, while the file wants three lists of
        // indices. Each pass picks one kind, in the order in which constraints() writes them, and
        // a kind without members still writes a count of 0.
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<int> indexes;
            for (size_t i = 0; i < constraints.size(); ++i) {
                ConstraintData* c = constraints[i];
                if (kind == 0 && dynamic_cast<IkConstraintData*>(c))
                    indexes.push_back(indexOf(_data.getIkConstraints(), static_cast<IkConstraintData*>(c)));
                if (kind == 1 && dynamic_cast<TransformConstraintData*>(c))
                    indexes.push_back(indexOf(_data.getTransformConstraints(), static_cast<TransformConstraintData*>(c)));
                if (kind == 2 && dynamic_cast<PathConstraintData*>(c))
                    indexes.push_back(indexOf(_data.getPathConstraints(), static_cast<PathConstraintData*>(c)));
            }
            _out.varint((unsigned int)indexes.size());
            for (int index : indexes) _out.varint((unsigned int)index);
        }
    }
    Vector<Vector<Skin::AttachmentEntry>>& entries = skin.getEntries();
    unsigned int slotCount = 0;
    // Only slots with attachments are written, each with its index. With entry counts 0, 2, 0, 1
    // the slot count is 2, followed by slot 1 with two entries and slot 3 with one.
    for (size_t i = 0; i < entries.size(); ++i) slotCount += entries[i].size() > 0 ? 1 : 0;
    _out.varint(slotCount);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].size() == 0) continue;
        _out.varint((unsigned int)i);
        _out.varint((unsigned int)entries[i].size());
        for (size_t j = 0; j < entries[i].size(); ++j) {
            // This is the skin's key for the attachment; attachment() then writes the attachment's
            // own name.
            stringRef(entries[i][j].name);
            attachment(skin, i, entries[i][j].attachment);
        }
    }
}

// The default skin has a fixed place in front of the named ones, outside their count.
void Writer::skins() {
    Skin* defaultSkin = _data.getDefaultSkin();
    if (defaultSkin) {
        skin(*defaultSkin, true);
    } else {
        // A slot count of 0 in the default skin's place says that there is none.
        _out.varint(0u);
    }
    // Subtracting one relies on the default skin being in getSkins() as well; the loop below skips
    // it there by pointer.
    unsigned int named = (unsigned int)_data.getSkins().size() - (defaultSkin ? 1 : 0);
    _out.varint(named);
    for (size_t i = 0; i < _data.getSkins().size(); ++i) {
        if (_data.getSkins()[i] != defaultSkin) skin(*_data.getSkins()[i], false);
    }
}

void Writer::events() {
    Vector<EventData*>& events = _data.getEvents();
    _out.varint((unsigned int)events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EventData& e = *events[i];
        stringRef(e.getName());
        // An event's number may be negative, hence the form that folds the sign in.
        _out.varint(e.getIntValue(), false);
        _out.float32(e.getFloatValue());
        _out.string(e.getStringValue());
        _out.string(e.getAudioPath());
        // Volume and balance exist only for events with sound. A reader learns this from the null
        // path just written, so the path must come first.
        if (!e.getAudioPath().isNull()) {
            _out.float32(e.getVolume());
            _out.float32(e.getBalance());
        }
    }
}

// The cubic's handles from its samples at t = 0.1 and 0.9, where each coordinate is
// 0.243 h1 + 0.027 h2 + 0.001 and 0.027 h1 + 0.243 h2 + 0.729.
void Writer::curve(CurveTimeline& timeline, size_t frame) {
    // The type is stored as a float, but as an exact marker value, so comparing with == is sound.
    float type = timeline.getCurveType(frame);
    if (type == CurveTimeline::LINEAR) {
        _out.byte(0);
        return;
    }
    if (type == CurveTimeline::STEPPED) {
        _out.byte(1);
        return;
    }
    // Each frame owns BEZIER_SIZE floats, the first being the type, so the samples start one
    // further on. They are x, y pairs for t = 0.1, 0.2 and so on, which puts the ninth, t = 0.9,
    // at s[16].
    const float* s = timeline.getCurves().buffer() + frame * CurveTimeline::BEZIER_SIZE + 1;
    double handles[4];
    for (int axis = 0; axis < 2; ++axis) {
        // Takes off the constant part of both samples and solves the two equations for the
        // handles. Samples 0.082 and 0.918 leave 0.081 and 0.189; with det 0.05832 that gives
        // (0.019683 - 0.005103) / det = 0.25 and (0.045927 - 0.002187) / det = 0.75.
        double first = s[axis] - 0.001, last = s[16 + axis] - 0.729;
        double det = 0.243 * 0.243 - 0.027 * 0.027;
        handles[axis] = (0.243 * first - 0.027 * last) / det;
        handles[2 + axis] = (0.243 * last - 0.027 * first) / det;
    }
    _out.byte(2);
    // Both coordinates of the first handle come before those of the second.
    _out.float32((float)handles[0]);
    _out.float32((float)handles[1]);
    _out.float32((float)handles[2]);
    _out.float32((float)handles[3]);
}

// Sorts the timelines of each animation by kind, then writes the kinds in the fixed order of
// slots, bones, IK, transform, path, deform, draw order and events. A kind without timelines still
// writes a 0, because a reader expects a count at each of these places.
void Writer::animations() {
    Vector<Animation*>& animations = _data.getAnimations();
    _out.varint((unsigned int)animations.size());
    for (size_t a = 0; a < animations.size(); ++a) {
        Animation& animation = *animations[a];
        _out.string(animation.getName());
        Vector<Timeline*>& timelines = animation.getTimelines();
        // Timelines grouped by what they key, in the order the binary lists them.
        OrderedGroups slotTimelines, boneTimelines, pathTimelines;
        std::vector<Timeline*> ikTimelines, transformTimelines, deformTimelines, drawOrder, events;
        for (size_t t = 0; t < timelines.size(); ++t) {
            Timeline* tl = timelines[t];
            // ScaleTimeline and ShearTimeline have no test of their own: they derive from
            // TranslateTimeline and are caught by its test. PathConstraintSpacingTimeline is
            // caught in the same way by the position test. The writing loops below tell them apart
            // again.
            if (auto* at = dynamic_cast<AttachmentTimeline*>(tl)) slotTimelines.at(at->getSlotIndex()).push_back(tl);
            else if (auto* ct = dynamic_cast<ColorTimeline*>(tl)) slotTimelines.at(ct->getSlotIndex()).push_back(tl);
            else if (auto* tc = dynamic_cast<TwoColorTimeline*>(tl)) slotTimelines.at(tc->getSlotIndex()).push_back(tl);
            else if (auto* rt = dynamic_cast<RotateTimeline*>(tl)) boneTimelines.at(rt->getBoneIndex()).push_back(tl);
            else if (auto* tt = dynamic_cast<TranslateTimeline*>(tl)) boneTimelines.at(tt->getBoneIndex()).push_back(tl);
            else if (dynamic_cast<IkConstraintTimeline*>(tl)) ikTimelines.push_back(tl);
            else if (dynamic_cast<TransformConstraintTimeline*>(tl)) transformTimelines.push_back(tl);
            else if (auto* pp = dynamic_cast<PathConstraintPositionTimeline*>(tl)) pathTimelines.at(pp->getPathConstraintIndex()).push_back(tl);
            else if (auto* pm = dynamic_cast<PathConstraintMixTimeline*>(tl)) pathTimelines.at(pm->getPathConstraintIndex()).push_back(tl);
            else if (dynamic_cast<DeformTimeline*>(tl)) deformTimelines.push_back(tl);
            else if (dynamic_cast<DrawOrderTimeline*>(tl)) drawOrder.push_back(tl);
            else if (dynamic_cast<EventTimeline*>(tl)) events.push_back(tl);
        }
        _out.varint((unsigned int)slotTimelines.size());
        for (auto& group : slotTimelines) {
            _out.varint((unsigned int)group.first);
            _out.varint((unsigned int)group.second.size());
            for (Timeline* tl : group.second) {
                if (auto* at = dynamic_cast<AttachmentTimeline*>(tl)) {
                    // Attachment keys switch at once, so unlike the other slot timelines they are
                    // written without curves.
                    _out.byte(0);
                    _out.varint((unsigned int)at->getFrames().size());
                    for (size_t f = 0; f < at->getFrames().size(); ++f) {
                        _out.float32(at->getFrames()[f]);
                        stringRef(at->getAttachmentNames()[f]);
                    }
                } else if (auto* ct = dynamic_cast<ColorTimeline*>(tl)) {
                    _out.byte(1);
                    // Frames lie flat in one array, ENTRIES floats for each key with the time
                    // first, so the division gives the number of keys.
                    size_t count = ct->getFrames().size() / ColorTimeline::ENTRIES;
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        const float* v = ct->getFrames().buffer() + f * ColorTimeline::ENTRIES;
                        _out.float32(v[0]);
                        _out.int32(rgba(Color(v[1], v[2], v[3], v[4])));
                        // A curve describes the way from one key to the next, so the last key has
                        // none: three keys write two curves. The same rule holds for the other
                        // timelines with curves below.
                        if (f + 1 < count) curve(*ct, f);
                    }
                } else if (auto* tc = dynamic_cast<TwoColorTimeline*>(tl)) {
                    _out.byte(2);
                    size_t count = tc->getFrames().size() / TwoColorTimeline::ENTRIES;
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        const float* v = tc->getFrames().buffer() + f * TwoColorTimeline::ENTRIES;
                        _out.float32(v[0]);
                        _out.int32(rgba(Color(v[1], v[2], v[3], v[4])));
                        // The dark colour has no alpha; the 1 only fills the constructor's
                        // argument, and rgb leaves it out.
                        _out.int32(rgb(Color(v[5], v[6], v[7], 1)));
                        if (f + 1 < count) curve(*tc, f);
                    }
                }
            }
        }
        _out.varint((unsigned int)boneTimelines.size());
        for (auto& group : boneTimelines) {
            _out.varint((unsigned int)group.first);
            _out.varint((unsigned int)group.second.size());
            for (Timeline* tl : group.second) {
                if (auto* rt = dynamic_cast<RotateTimeline*>(tl)) {
                    _out.byte(0);
                    size_t count = rt->getFrames().size() / RotateTimeline::ENTRIES;
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        _out.float32(rt->getFrames()[f * 2]);
                        _out.float32(rt->getFrames()[f * 2 + 1]);
                        if (f + 1 < count) curve(*rt, f);
                    }
                } else {
                    auto* tt = static_cast<TranslateTimeline*>(tl);
                    // The derived kinds have to be tested first, since the object is a
                    // TranslateTimeline in each case. What matches neither test is a plain
                    // translation, 1.
                    _out.byte(dynamic_cast<ScaleTimeline*>(tl) ? 2 : dynamic_cast<ShearTimeline*>(tl) ? 3 : 1);
                    size_t count = tt->getFrames().size() / TranslateTimeline::ENTRIES;
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        for (int k = 0; k < 3; ++k) _out.float32(tt->getFrames()[f * 3 + k]);
                        if (f + 1 < count) curve(*tt, f);
                    }
                }
            }
        }
        // IK timelines are not grouped: each one writes its constraint index followed directly by
        // its keys.
        _out.varint((unsigned int)ikTimelines.size());
        for (Timeline* tl : ikTimelines) {
            auto* it = static_cast<IkConstraintTimeline*>(tl);
            _out.varint((unsigned int)it->getIkConstraintIndex());
            size_t count = it->getFrames().size() / IkConstraintTimeline::ENTRIES;
            _out.varint((unsigned int)count);
            for (size_t f = 0; f < count; ++f) {
                const float* v = it->getFrames().buffer() + f * IkConstraintTimeline::ENTRIES;
                _out.float32(v[0]);
                _out.float32(v[1]);
                _out.float32(v[2]);
                // The bend direction is kept as a float among the frame values. It goes through
                // int to a byte, so -1 becomes 0xff as in constraints().
                _out.byte((int)v[3]);
                _out.boolean(v[4] != 0);
                _out.boolean(v[5] != 0);
                if (f + 1 < count) curve(*it, f);
            }
        }
        _out.varint((unsigned int)transformTimelines.size());
        for (Timeline* tl : transformTimelines) {
            auto* tt = static_cast<TransformConstraintTimeline*>(tl);
            _out.varint((unsigned int)tt->getTransformConstraintIndex());
            size_t count = tt->getFrames().size() / TransformConstraintTimeline::ENTRIES;
            _out.varint((unsigned int)count);
            for (size_t f = 0; f < count; ++f) {
                // The time and the four mixes, stored as five consecutive floats for each key.
                for (int k = 0; k < 5; ++k) _out.float32(tt->getFrames()[f * 5 + k]);
                if (f + 1 < count) curve(*tt, f);
            }
        }
        _out.varint((unsigned int)pathTimelines.size());
        for (auto& group : pathTimelines) {
            _out.varint((unsigned int)group.first);
            _out.varint((unsigned int)group.second.size());
            for (Timeline* tl : group.second) {
                if (auto* pm = dynamic_cast<PathConstraintMixTimeline*>(tl)) {
                    _out.byte(2);
                    size_t count = pm->getFrames().size() / 3;
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        for (int k = 0; k < 3; ++k) _out.float32(pm->getFrames()[f * 3 + k]);
                        if (f + 1 < count) curve(*pm, f);
                    }
                } else {
                    auto* pp = static_cast<PathConstraintPositionTimeline*>(tl);
                    // A spacing timeline is also a position timeline, so it is the derived type
                    // that decides between 1 and 0. Both have the same frame layout, a time and a
                    // value.
                    _out.byte(dynamic_cast<PathConstraintSpacingTimeline*>(tl) ? 1 : 0);
                    size_t count = pp->getFrames().size() / 2;
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        _out.float32(pp->getFrames()[f * 2]);
                        _out.float32(pp->getFrames()[f * 2 + 1]);
                        if (f + 1 < count) curve(*pp, f);
                    }
                }
            }
        }
        // Deform: by skin, then slot, then attachment.
        std::map<int, std::map<int, std::vector<DeformTimeline*>>> deforms;
        for (Timeline* tl : deformTimelines) {
            auto* dt = static_cast<DeformTimeline*>(tl);
            // A deform timeline knows its slot and attachment but not its skin, so the skin is
            // searched for the attachment's pointer. If several skins share the attachment, the
            // last one is taken.
            int skinIndex = 0;
            for (size_t s = 0; s < _data.getSkins().size(); ++s) {
                Skin* skin = _data.getSkins()[s];
                size_t slot = (size_t)dt->getSlotIndex();
                for (size_t e = 0; slot < skin->getEntries().size() && e < skin->getEntries()[slot].size(); ++e) {
                    if (skin->getEntries()[slot][e].attachment == dt->getAttachment()) skinIndex = (int)s;
                }
            }
            // The nested maps keep skins and slots in ascending order, and their sizes supply the
            // counts written before each level.
            deforms[skinIndex][dt->getSlotIndex()].push_back(dt);
        }
        _out.varint((unsigned int)deforms.size());
        for (auto& skinGroup : deforms) {
            _out.varint((unsigned int)skinGroup.first);
            _out.varint((unsigned int)skinGroup.second.size());
            for (auto& slotGroup : skinGroup.second) {
                _out.varint((unsigned int)slotGroup.first);
                _out.varint((unsigned int)slotGroup.second.size());
                for (DeformTimeline* dt : slotGroup.second) {
                    VertexAttachment* attachment = dt->getAttachment();
                    Skin* skin = _data.getSkins()[skinGroup.first];
                    // A reader looks the attachment up by the name the skin lists it under, so
                    // that name replaces the attachment's own when the entry is found.
                    String entryName = attachment->getName();
                    size_t slot = (size_t)slotGroup.first;
                    for (size_t e = 0; slot < skin->getEntries().size() && e < skin->getEntries()[slot].size(); ++e) {
                        if (skin->getEntries()[slot][e].attachment == attachment) entryName = skin->getEntries()[slot][e].name;
                    }
                    stringRef(entryName);
                    bool weighted = attachment->getBones().size() > 0;
                    size_t count = dt->getFrames().size();
                    _out.varint((unsigned int)count);
                    for (size_t f = 0; f < count; ++f) {
                        _out.float32(dt->getFrames()[f]);
                        Vector<float>& v = dt->getVertices()[f];
                        std::vector<float> delta(v.size());
                        // In memory the keys of an unweighted attachment hold whole vertex
                        // positions, while the file holds offsets from the setup pose, so the
                        // setup vertices are subtracted. Weighted attachments already keep
                        // offsets.
                        for (size_t k = 0; k < v.size(); ++k) delta[k] = weighted ? v[k] : v[k] - attachment->getVertices()[k];
                        // Zeros at both ends are cut off and zeros in between are kept. Offsets 0,
                        // 0, 3, 0, -1, 0 give start 2 and end 5, so the file gets the length 3,
                        // the start 2 and the values 3, 0, -1.
                        size_t start = 0, end = delta.size();
                        while (start < end && delta[start] == 0) start++;
                        while (end > start && delta[end - 1] == 0) end--;
                        // When the shape equals the setup pose, the length 0 stands alone, without
                        // a start.
                        _out.varint((unsigned int)(end - start));
                        if (end > start) {
                            _out.varint((unsigned int)start);
                            for (size_t k = start; k < end; ++k) _out.float32(delta[k]);
                        }
                        if (f + 1 < count) curve(*dt, f);
                    }
                }
            }
        }
        if (drawOrder.empty()) {
            _out.varint(0u);
        } else {
            auto* dt = static_cast<DrawOrderTimeline*>(drawOrder[0]);
            _out.varint((unsigned int)dt->getFrames().size());
            for (size_t f = 0; f < dt->getFrames().size(); ++f) {
                _out.float32(dt->getFrames()[f]);
                Vector<int>& order = dt->getDrawOrders()[f];
                std::vector<std::pair<int, int>> offsets;
                // Only slots that left their place in the setup order are stored, each with the
                // distance it moved. The order 2, 0, 1 gives slot 2 the offset -2 and slots 0 and
                // 1 the offset 1. An unchanged or empty order writes the count 0.
                for (size_t position = 0; position < order.size(); ++position) {
                    int slot = order[position];
                    if (slot != (int)position) offsets.push_back({slot, (int)position - slot});
                }
                // The pairs were gathered by position; sorting puts them in ascending slot order,
                // which lets a reader fill in the unmoved slots as it goes.
                std::sort(offsets.begin(), offsets.end());
                _out.varint((unsigned int)offsets.size());
                for (auto& offset : offsets) {
                    _out.varint((unsigned int)offset.first);
                    // A negative offset goes out as its unsigned bit pattern in five bytes, and
                    // turns negative again when read into a 32-bit int.
                    _out.varint((unsigned int)offset.second);
                }
            }
        }
        if (events.empty()) {
            _out.varint(0u);
        } else {
            auto* et = static_cast<EventTimeline*>(events[0]);
            _out.varint((unsigned int)et->getFrames().size());
            for (size_t f = 0; f < et->getFrames().size(); ++f) {
                Event& e = *et->getEvents()[f];
                _out.float32(e.getTime());
                // indexOf compares pointers, so the key's EventData has to be the very object in
                // the skeleton's list. The cast only removes const to fit indexOf's parameter and
                // changes nothing.
                _out.varint((unsigned int)indexOf(_data.getEvents(), const_cast<EventData*>(&e.getData())));
                _out.varint(e.getIntValue(), false);
                _out.float32(e.getFloatValue());
                // A key repeats its string only where it differs from the event's default; the
                // flag tells a reader which of the two to use.
                bool ownString = !(e.getStringValue() == e.getData().getStringValue());
                _out.boolean(ownString);
                if (ownString) _out.string(e.getStringValue());
                // Tests the event's definition and not the key, because a reader decides from the
                // definition, as events() wrote it, whether volume and balance follow.
                if (!e.getData().getAudioPath().isNull()) {
                    _out.float32(e.getVolume());
                    _out.float32(e.getBalance());
                }
            }
        }
    }
}

}  // namespace

// Replaces whatever bytes held before. The calls below fix the order of the sections:
// collectStrings writes nothing but must come first, because header puts out the table it fills
// and later sections use its numbers.
bool writeSkeletonBinary(SkeletonData& data, bool nonessential, std::vector<unsigned char>& bytes, std::string& error) {
    bytes.clear();
    Output out(bytes);
    Writer writer(data, nonessential, out);
    writer.collectStrings();
    writer.header();
    writer.bones();
    writer.slots();
    writer.constraints();
    writer.skins();
    writer.events();
    writer.animations();
    return true;
}

}  // namespace spinetool
}  // namespace kite
