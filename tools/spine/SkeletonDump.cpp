/*
 * Turns a loaded skeleton into plain text, one record per line, so that two loads of the same data
 * can be compared as text. dumpSkeletonData passes a single DumpWriter through the section
 * functions in a fixed order, and these append to it as they walk the runtime's lists. Lists keep
 * their stored order, except skin attachments, which are sorted. References to other objects are
 * written as names or indices, and values that can differ between equal loads are brought to one
 * form. A function that starts a record also ends its line, except dumpAttachment and the field
 * helpers, which add to a line their caller has open.
 */
#include "tools/spine/SkeletonDump.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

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
#include "spine/runtime/PointAttachment.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/RotateTimeline.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TransformConstraintData.h"
#include "spine/runtime/TransformConstraintTimeline.h"
#include "spine/runtime/TranslateTimeline.h"
#include "spine/runtime/TwoColorTimeline.h"
#include "tools/spine/DumpWriter.h"

namespace kite {
namespace spinetool {

using namespace spine;

// Takes the class name out of an Itanium-style mangled name, where each part is preceded by its
// length. For "N5spine14RotateTimelineE" the seven characters "N5spine" match, strtol reads 14 and
// leaves end at "RotateTimelineE", and the first 14 characters give "RotateTimeline". A name of
// another shape, as from a compiler with a different scheme, comes back unchanged. For a class
// nested in a spine class, only the outer name is returned.
std::string simpleClassName(const char* typeName) {
    const char* prefix = "N5spine";
    if (std::strncmp(typeName, prefix, 7) != 0) return typeName;
    char* end = nullptr;
    long length = std::strtol(typeName + 7, &end, 10);
    // Without digits strtol gives 0, and a length beyond the remaining text would read past its
    // end; both cases fall back to the full name.
    if (length <= 0 || (long)std::strlen(end) < length) return typeName;
    return std::string(end, (size_t)length);
}

namespace {

// Writes four numbers in the order r, g, b, a. Dark slot colours don't go through here, as they
// are written without alpha.
void color(DumpWriter& out, const char* key, const Color& c) {
    out.field(key).beginList().listNumber(c.r).listNumber(c.g).listNumber(c.b).listNumber(c.a).endList();
}

// Writes the names of a list of pointers in stored order, so a change of order shows in the dump.
// It works for any element type with getName(), which lets bones and constraints share it. The
// pointers are followed unchecked and must not be null; an empty list still writes the key with an
// empty list.
template <typename T>
void names(DumpWriter& out, const char* key, Vector<T*>& items) {
    out.field(key).beginList();
    for (size_t i = 0; i < items.size(); ++i) out.listText(items[i]->getName());
    out.endList();
}

void dumpSkeleton(DumpWriter& out, SkeletonData& data) {
    out.word("skeleton").field("hash").text(data.getHash()).field("version").text(data.getVersion());
    out.field("x").number(data.getX()).field("y").number(data.getY());
    out.field("width").number(data.getWidth()).field("height").number(data.getHeight());
    out.field("fps").number(data.getFps()).field("images").text(data.getImagesPath());
    out.endLine();
}

void dumpBones(DumpWriter& out, SkeletonData& data) {
    for (size_t i = 0; i < data.getBones().size(); ++i) {
        BoneData& b = *data.getBones()[i];
        // The parent is given by name, and a root bone, which has none, gets an empty text so that
        // the field is still there.
        out.word("bone").integer(b.getIndex()).text(b.getName()).field("parent").text(b.getParent() ? b.getParent()->getName() : String());
        out.field("length").number(b.getLength()).field("x").number(b.getX()).field("y").number(b.getY());
        out.field("rotation").number(b.getRotation()).field("scaleX").number(b.getScaleX()).field("scaleY").number(b.getScaleY());
        out.field("shearX").number(b.getShearX()).field("shearY").number(b.getShearY());
        // The transform mode is written as its enum's number, so reordering that enum changes the
        // dump even when the skeleton is the same. The blend mode of slots and the modes of path
        // constraints work the same way.
        out.field("transform").integer(b.getTransformMode()).field("skin").flag(b.isSkinRequired());
        out.endLine();
    }
}

void dumpSlots(DumpWriter& out, SkeletonData& data) {
    for (size_t i = 0; i < data.getSlots().size(); ++i) {
        SlotData& s = *data.getSlots()[i];
        out.word("slot").integer(s.getIndex()).text(s.getName()).field("bone").text(s.getBoneData().getName());
        color(out, "color", s.getColor());
        if (s.hasDarkColor()) {
            // Dark colours are RGB: their alpha carries nothing.
            const Color& d = s.getDarkColor();
            out.field("dark").beginList().listNumber(d.r).listNumber(d.g).listNumber(d.b).endList();
        } else {
            // A slot without a dark colour must stay distinct from one whose dark colour is black,
            // which is written as a list of three zeros.
            out.field("dark").word("null");
        }
        out.field("attachment").text(s.getAttachmentName()).field("blend").integer(s.getBlendMode());
        out.endLine();
    }
}

// Writes the three kinds of constraint one after the other: IK, transform, path. Their order
// relative to each other across kinds can be read only from the "order" field, not from the
// position of the lines. Each constraint must have a target, as its name is read without a null
// check.
void dumpConstraints(DumpWriter& out, SkeletonData& data) {
    for (size_t i = 0; i < data.getIkConstraints().size(); ++i) {
        IkConstraintData& c = *data.getIkConstraints()[i];
        out.word("ik").text(c.getName()).field("order").integer((long long)c.getOrder()).field("skin").flag(c.isSkinRequired());
        names(out, "bones", c.getBones());
        out.field("target").text(c.getTarget()->getName()).field("mix").number(c.getMix());
        out.field("softness").number(c.getSoftness()).field("bend").integer(c.getBendDirection());
        out.field("compress").flag(c.getCompress()).field("stretch").flag(c.getStretch()).field("uniform").flag(c.getUniform());
        out.endLine();
    }
    for (size_t i = 0; i < data.getTransformConstraints().size(); ++i) {
        TransformConstraintData& c = *data.getTransformConstraints()[i];
        out.word("transform").text(c.getName()).field("order").integer((long long)c.getOrder()).field("skin").flag(c.isSkinRequired());
        names(out, "bones", c.getBones());
        out.field("target").text(c.getTarget()->getName()).field("local").flag(c.isLocal()).field("relative").flag(c.isRelative());
        out.field("rotation").number(c.getOffsetRotation()).field("x").number(c.getOffsetX()).field("y").number(c.getOffsetY());
        out.field("scaleX").number(c.getOffsetScaleX()).field("scaleY").number(c.getOffsetScaleY()).field("shearY").number(c.getOffsetShearY());
        out.field("rotateMix").number(c.getRotateMix()).field("translateMix").number(c.getTranslateMix());
        out.field("scaleMix").number(c.getScaleMix()).field("shearMix").number(c.getShearMix());
        out.endLine();
    }
    for (size_t i = 0; i < data.getPathConstraints().size(); ++i) {
        PathConstraintData& c = *data.getPathConstraints()[i];
        out.word("path").text(c.getName()).field("order").integer((long long)c.getOrder()).field("skin").flag(c.isSkinRequired());
        names(out, "bones", c.getBones());
        out.field("target").text(c.getTarget()->getName()).field("positionMode").integer(c.getPositionMode());
        out.field("spacingMode").integer(c.getSpacingMode()).field("rotateMode").integer(c.getRotateMode());
        out.field("rotation").number(c.getOffsetRotation()).field("position").number(c.getPosition());
        out.field("spacing").number(c.getSpacing()).field("rotateMix").number(c.getRotateMix());
        out.field("translateMix").number(c.getTranslateMix());
        out.endLine();
    }
}

// These are the values in the event definitions. The values an event carries when a key fires it
// are written separately by dumpTimeline, as "fire" lines.
void dumpEvents(DumpWriter& out, SkeletonData& data) {
    for (size_t i = 0; i < data.getEvents().size(); ++i) {
        EventData& e = *data.getEvents()[i];
        out.word("event").text(e.getName()).field("int").integer(e.getIntValue()).field("float").number(e.getFloatValue());
        out.field("string").text(e.getStringValue()).field("audio").text(e.getAudioPath());
        out.field("volume").number(e.getVolume()).field("balance").number(e.getBalance());
        out.endLine();
    }
}

// Adds the fields shared by mesh, bounding box, path and clipping attachments to the line already
// open. An empty "bones" list means unweighted, with "vertices" holding x, y pairs; otherwise
// "vertices" holds x, y, weight triples.
void vertexFields(DumpWriter& out, VertexAttachment& a) {
    out.field("worldVerticesLength").integer((long long)a.getWorldVerticesLength());
    out.field("bones").integers(a.getBones());
    out.field("vertices").numbers(a.getVertices());
    VertexAttachment* deform = a.getDeformAttachment();
    // Three cases: the attachment takes deform keys made for itself ("self"), takes those of
    // another attachment (that one's name), or has no deform attachment (empty text). The pointer
    // is compared first because the attachment's own name would not tell the first two apart.
    out.field("deform").text(deform == &a ? String("self") : deform ? deform->getName() : String());
}

// Finds the attachment's kind by trying casts in turn and writes the kind as a word followed by
// its fields. The caller has already written slot and names on this line and ends it afterwards. A
// kind that matches no branch adds nothing, so its line ends after the names.
void dumpAttachment(DumpWriter& out, Attachment* attachment, SkeletonData& data) {
    if (RegionAttachment* r = dynamic_cast<RegionAttachment*>(attachment)) {
        out.word("region").field("path").text(r->getPath()).field("x").number(r->getX()).field("y").number(r->getY());
        out.field("scaleX").number(r->getScaleX()).field("scaleY").number(r->getScaleY()).field("rotation").number(r->getRotation());
        out.field("width").number(r->getWidth()).field("height").number(r->getHeight());
        color(out, "color", r->getColor());
        // Besides the placement read from the data, the corner offsets and texture coordinates
        // held by the attachment are written, so a difference in these derived values shows too.
        out.field("offset").numbers(r->getOffset()).field("uvs").numbers(r->getUVs());
    } else if (MeshAttachment* m = dynamic_cast<MeshAttachment*>(attachment)) {
        out.word("mesh").field("path").text(m->getPath());
        color(out, "color", m->getColor());
        out.field("width").number(m->getWidth()).field("height").number(m->getHeight()).field("hull").integer(m->getHullLength());
        vertexFields(out, *m);
        out.field("regionUVs").numbers(m->getRegionUVs()).field("uvs").numbers(m->getUVs());
        out.field("triangles").integers(m->getTriangles()).field("edges").integers(m->getEdges());
        // Names the source mesh of a linked mesh; a mesh that stands alone gets an empty text.
        out.field("parent").text(m->getParentMesh() ? m->getParentMesh()->getName() : String());
    } else if (BoundingBoxAttachment* b = dynamic_cast<BoundingBoxAttachment*>(attachment)) {
        out.word("boundingbox");
        vertexFields(out, *b);
        color(out, "color", b->getColor());
    } else if (PathAttachment* p = dynamic_cast<PathAttachment*>(attachment)) {
        out.word("path").field("closed").flag(p->isClosed()).field("constantSpeed").flag(p->isConstantSpeed());
        out.field("lengths").numbers(p->getLengths());
        vertexFields(out, *p);
        color(out, "color", p->getColor());
    } else if (PointAttachment* pt = dynamic_cast<PointAttachment*>(attachment)) {
        out.word("point").field("x").number(pt->getX()).field("y").number(pt->getY()).field("rotation").number(pt->getRotation());
        color(out, "color", pt->getColor());
    } else if (ClippingAttachment* c = dynamic_cast<ClippingAttachment*>(attachment)) {
        out.word("clipping").field("end").text(c->getEndSlot() ? c->getEndSlot()->getName() : String());
        vertexFields(out, *c);
        color(out, "color", c->getColor());
    }
}

// Writes a header line for each skin, then one line per attachment. The entries are held in
// buckets, so they are first gathered into one flat list and sorted, which makes the output
// independent of the order in which they were added. The list holds pointers into the skin's own
// entries, so the skin must not be changed while it is in use.
void dumpSkins(DumpWriter& out, SkeletonData& data) {
    for (size_t i = 0; i < data.getSkins().size(); ++i) {
        Skin& skin = *data.getSkins()[i];
        out.word("skin").text(skin.getName());
        names(out, "bones", skin.getBones());
        names(out, "constraints", skin.getConstraints());
        out.endLine();
        std::vector<Skin::AttachmentEntry*> entries;
        for (size_t s = 0; s < skin.getEntries().size(); ++s) {
            for (size_t e = 0; e < skin.getEntries()[s].size(); ++e) entries.push_back(&skin.getEntries()[s][e]);
        }
        std::sort(entries.begin(), entries.end(), [](Skin::AttachmentEntry* a, Skin::AttachmentEntry* b) {
            // Slots compare as numbers, so slot 2 comes before slot 10. Within a slot, names
            // compare byte by byte, which puts "Zed" before "arm" and does not depend on the
            // locale.
            if (a->slotIndex != b->slotIndex) return a->slotIndex < b->slotIndex;
            return std::strcmp(a->name.buffer(), b->name.buffer()) < 0;
        });
        for (Skin::AttachmentEntry* entry : entries) {
            // Two names are written because they can differ: the one the skin looks the attachment
            // up by, and the attachment's own.
            out.word("attachment").integer((long long)entry->slotIndex).text(entry->name).field("name").text(entry->attachment->getName());
            dumpAttachment(out, entry->attachment, data);
            out.endLine();
        }
    }
}

// Writes the curve values as the timeline stores them. For Bézier curves these are samples along
// the curve, not the control points.
void curves(DumpWriter& out, CurveTimeline& timeline) { out.field("curves").numbers(timeline.getCurves()); }

// Writes a timeline's header line with its class, property and frames, then further lines for the
// keys of deform, event and draw order timelines. The frames are written as the flat array the
// timeline holds, so for kinds with several values per key the times and values are interleaved.
void dumpTimeline(DumpWriter& out, Timeline* timeline) {
    int property = timeline->getPropertyId();
    // A deform timeline's property id has its attachment's id added in, and that id is handed out
    // while loading, so it can differ between two loads of the same data. Taking it off leaves a
    // stable number: with a base B, slot 3 and attachment id 11, B + 14 becomes B + 3.
    if (DeformTimeline* d = dynamic_cast<DeformTimeline*>(timeline)) property -= d->getAttachment()->getId();
    // typeid on the dereferenced pointer gives the actual class, so a subclass keeps its own name
    // even where a branch below matches it through its base class.
    out.word("timeline").word(simpleClassName(typeid(*timeline).name()).c_str()).field("property").integer(property);
    if (RotateTimeline* t = dynamic_cast<RotateTimeline*>(timeline)) {
        out.field("bone").integer(t->getBoneIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (TranslateTimeline* t = dynamic_cast<TranslateTimeline*>(timeline)) {
        out.field("bone").integer(t->getBoneIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (ColorTimeline* t = dynamic_cast<ColorTimeline*>(timeline)) {
        out.field("slot").integer(t->getSlotIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (TwoColorTimeline* t = dynamic_cast<TwoColorTimeline*>(timeline)) {
        out.field("slot").integer(t->getSlotIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (AttachmentTimeline* t = dynamic_cast<AttachmentTimeline*>(timeline)) {
        // Attachment, event and draw order timelines switch at their keys without easing, so no
        // curves are written for them.
        out.field("slot").integer(t->getSlotIndex()).field("frames").numbers(t->getFrames()).field("names").beginList();
        for (size_t i = 0; i < t->getAttachmentNames().size(); ++i) out.listText(t->getAttachmentNames()[i]);
        out.endList();
    } else if (DeformTimeline* t = dynamic_cast<DeformTimeline*>(timeline)) {
        out.field("slot").integer(t->getSlotIndex()).field("attachment").text(t->getAttachment()->getName());
        out.field("frames").numbers(t->getFrames());
        curves(out, *t);
        // A key at the set-up keeps no list of its own: written as the set-up it stands for.
        VertexAttachment& attachment = *t->getAttachment();
        // Deform keys of weighted attachments hold offsets, so their set-up is all zeros; those of
        // unweighted ones hold positions, so their set-up is the vertices themselves. Each x, y,
        // weight triple takes two deform values: 12 stored floats are 4 triples, which gives 8
        // zeros.
        bool weighted = attachment.getBones().size() > 0;
        Vector<float> setup;
        if (weighted) setup.setSize(attachment.getVertices().size() / 3 * 2, 0);
        else setup.clearAndAddAll(attachment.getVertices());
        for (size_t i = 0; i < t->getVertices().size(); ++i) {
            // The line is ended before each key rather than after it, because the timeline's
            // header line is still open here. The last key's line, or the header if there are no
            // keys, is closed by the endLine at the end of the function. The "fire" and "order"
            // lines follow the same pattern.
            out.endLine();
            out.word("vertices").integer((long long)i).numbers(t->getVertices()[i].size() ? t->getVertices()[i] : setup);
        }
    } else if (EventTimeline* t = dynamic_cast<EventTimeline*>(timeline)) {
        out.field("frames").numbers(t->getFrames());
        for (size_t i = 0; i < t->getEvents().size(); ++i) {
            Event& e = *t->getEvents()[i];
            out.endLine();
            out.word("fire").integer((long long)i).text(e.getData().getName()).field("time").number(e.getTime());
            out.field("int").integer(e.getIntValue()).field("float").number(e.getFloatValue());
            out.field("string").text(e.getStringValue()).field("volume").number(e.getVolume());
            out.field("balance").number(e.getBalance());
        }
    } else if (DrawOrderTimeline* t = dynamic_cast<DrawOrderTimeline*>(timeline)) {
        out.field("frames").numbers(t->getFrames());
        for (size_t i = 0; i < t->getDrawOrders().size(); ++i) {
            out.endLine();
            // The set-up order reads the same whether kept as no list or as every index in turn.
            Vector<int>& order = t->getDrawOrders()[i];
            bool identity = true;
            // An empty list skips the loop and counts as identity, as does 0, 1, 2; both are
            // written as an empty list. The order 1, 0, 2 fails at the first index and is written
            // in full.
            for (size_t k = 0; k < order.size(); ++k) identity = identity && order[k] == (int)k;
            out.word("order").integer((long long)i);
            if (identity) {
                out.beginList().endList();
            } else {
                out.integers(order);
            }
        }
    } else if (IkConstraintTimeline* t = dynamic_cast<IkConstraintTimeline*>(timeline)) {
        out.field("constraint").integer(t->getIkConstraintIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (TransformConstraintTimeline* t = dynamic_cast<TransformConstraintTimeline*>(timeline)) {
        out.field("constraint").integer(t->getTransformConstraintIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (PathConstraintPositionTimeline* t = dynamic_cast<PathConstraintPositionTimeline*>(timeline)) {
        out.field("constraint").integer(t->getPathConstraintIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    } else if (PathConstraintMixTimeline* t = dynamic_cast<PathConstraintMixTimeline*>(timeline)) {
        out.field("constraint").integer(t->getPathConstraintIndex()).field("frames").numbers(t->getFrames());
        curves(out, *t);
    }
    out.endLine();
}

// Timelines are written in the order the animation holds them, so two readers that add the same
// timelines in a different order give different dumps. The count in the header line covers the
// timelines only, not the key lines that some of them add.
void dumpAnimations(DumpWriter& out, SkeletonData& data) {
    for (size_t i = 0; i < data.getAnimations().size(); ++i) {
        Animation& animation = *data.getAnimations()[i];
        out.word("animation").text(animation.getName()).field("duration").number(animation.getDuration());
        out.field("timelines").integer((long long)animation.getTimelines().size());
        out.endLine();
        for (size_t t = 0; t < animation.getTimelines().size(); ++t) dumpTimeline(out, animation.getTimelines()[t]);
    }
}

}  // namespace

// The order of these calls is the order of the sections in the text, so changing it changes every
// dump and makes it differ from those stored earlier. The data is only read, though it is taken by
// non-const reference.
std::string dumpSkeletonData(SkeletonData& data) {
    DumpWriter out;
    dumpSkeleton(out, data);
    dumpBones(out, data);
    dumpSlots(out, data);
    dumpConstraints(out, data);
    dumpEvents(out, data);
    dumpSkins(out, data);
    dumpAnimations(out, data);
    return out.result();
}

}  // namespace spinetool
}  // namespace kite
