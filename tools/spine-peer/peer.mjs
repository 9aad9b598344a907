// Reference outputs from the published 3.8 JavaScript runtime, used as a black box through
// its public API only. Prints the same canonical text as `kite-spine`.
//   node peer.mjs dump SKELETON ATLAS
import fs from 'node:fs';
import path from 'node:path';
import * as spine from '@pixi-spine/runtime-3.8';
import * as base from '@pixi-spine/base';
import { BaseTexture, BufferResource } from '@pixi/core';

base.settings.yDown = false;

// ---- text output, the same rules as tools/spine/DumpWriter ----
function num(v) {
  if (v === undefined || v === null) return 'null';
  if (typeof v === 'boolean') return v ? '1' : '0';
  if (Object.is(v, -0) || v === 0) return '0';
  return Number(v).toPrecision(9).replace(/(\.\d*?)0+(e|$)/, '$1$2').replace(/\.(e|$)/, '$1');
}
function int(v) { return String(v | 0); }
function flag(v) { return v ? '1' : '0'; }
function text(v) {
  if (v === undefined || v === null) return 'null';
  return JSON.stringify(String(v)).replace(/[\u007f-\uffff]/g, (c) => c);
}
function list(values, f = num) { return '[' + Array.from(values || [], f).join(',') + ']'; }
function color(c) { return c ? list([c.r, c.g, c.b, c.a]) : 'null'; }
function className(o) { return o.constructor.name.replace(/^_+/, ''); }

class Lines {
  constructor() { this.lines = []; }
  add(...parts) { this.lines.push(parts.join(' ')); }
  toString() { return this.lines.map((l) => l + '\n').join(''); }
}

// ---- loading ----
export function loadAtlas(atlasPath) {
  const atlasText = fs.readFileSync(atlasPath, 'utf8');
  return new base.TextureAtlas(atlasText, (line, callback) => {
    // Dumps need no pixels: a blank page of the size the atlas text gives.
    const size = /size:\s*(\d+)\s*,\s*(\d+)/.exec(atlasText.slice(atlasText.indexOf(line)));
    const w = size ? +size[1] : 1, h = size ? +size[2] : 1;
    callback(new BaseTexture(new BufferResource(new Uint8Array(Math.max(1, w * h * 4)), { width: w, height: h })));
  }, () => {});
}

export function loadSkeleton(skeletonPath, atlas) {
  const loader = new spine.AtlasAttachmentLoader(atlas);
  let data;
  if (skeletonPath.endsWith('.skel')) {
    data = new spine.SkeletonBinary(loader).readSkeletonData(new Uint8Array(fs.readFileSync(skeletonPath)));
  } else {
    data = new spine.SkeletonJson(loader).readSkeletonData(JSON.parse(fs.readFileSync(skeletonPath, 'utf8')));
  }
  // The runtime leaves region offsets to the renderer; posing needs them.
  for (const skin of data.skins) {
    for (const entry of skin.getAttachments()) {
      if (className(entry.attachment) === 'RegionAttachment') entry.attachment.updateOffset();
    }
  }
  return data;
}

// The region's corner coordinates in its page, as the exporter's format describes them:
// (u, v) top-left, (u2, v2) bottom-right of the area the (possibly turned) image covers.
function regionUVs(region) {
  const page = region.page;
  const w = page.width, h = page.height;
  const turned = region.degrees === 90 || region.degrees === 270;
  const cw = turned ? region.height : region.width, ch = turned ? region.width : region.height;
  return { u: region.x / w, v: region.y / h, u2: (region.x + cw) / w, v2: (region.y + ch) / h, degrees: region.degrees || 0 };
}

function atlasRegionOf(atlas, attachment) {
  return atlas.findRegion(attachment.path || attachment.name);
}

function regionAttachmentUVs(atlas, a) {
  const r = atlasRegionOf(atlas, a);
  if (!r) return a.uvs;
  const { u, v, u2, v2, degrees } = regionUVs(r);
  const tables = {
    0: [u, v2, u, v, u2, v, u2, v2],
    90: [u2, v2, u, v2, u, v, u2, v],
    180: [u2, v, u2, v2, u, v2, u, v],
    270: [u, v, u2, v, u2, v2, u, v2],
  };
  return tables[degrees] || tables[0];
}

function meshUVs(atlas, m) {
  const r = atlasRegionOf(atlas, m);
  if (!r) return [];
  const { u, v, u2, v2, degrees } = regionUVs(r);
  const width = u2 - u, height = v2 - v, out = [];
  const src = m.regionUVs;
  for (let i = 0; i + 1 < src.length; i += 2) {
    const x = src[i], y = src[i + 1];
    switch (degrees) {
      case 90: out.push(u + y * width, v + height - x * height); break;
      case 180: out.push(u + width - x * width, v + height - y * height); break;
      case 270: out.push(u + width - y * width, v + x * height); break;
      default: out.push(u + x * width, v + y * height);
    }
  }
  return out;
}

// ---- skeleton data dump ----
function names(items) { return list(items, (i) => text(i.name)); }

function vertexFields(a) {
  const deform = a.deformAttachment === a ? 'self' : a.deformAttachment ? a.deformAttachment.name : null;
  return ['worldVerticesLength=' + int(a.worldVerticesLength), 'bones=' + list(a.bones || [], int),
    'vertices=' + list(a.vertices), 'deform=' + text(deform)];
}

function attachmentFields(atlas, a) {
  const kind = className(a);
  if (kind === 'RegionAttachment') {
    return ['region', 'path=' + text(a.path), 'x=' + num(a.x), 'y=' + num(a.y), 'scaleX=' + num(a.scaleX),
      'scaleY=' + num(a.scaleY), 'rotation=' + num(a.rotation), 'width=' + num(a.width), 'height=' + num(a.height),
      'color=' + color(a.color), 'offset=' + list(a.offset), 'uvs=' + list(regionAttachmentUVs(atlas, a))];
  }
  if (kind === 'MeshAttachment') {
    return ['mesh', 'path=' + text(a.path), 'color=' + color(a.color), 'width=' + num(a.width || 0),
      'height=' + num(a.height || 0), 'hull=' + int(a.hullLength || 0), ...vertexFields(a),
      'regionUVs=' + list(a.regionUVs), 'uvs=' + list(meshUVs(atlas, a)), 'triangles=' + list(a.triangles, int),
      'edges=' + list(a.edges || [], int), 'parent=' + text(a.parentMesh ? a.parentMesh.name : null)];
  }
  if (kind === 'BoundingBoxAttachment') return ['boundingbox', ...vertexFields(a), 'color=' + color(a.color)];
  if (kind === 'PathAttachment') {
    return ['path', 'closed=' + flag(a.closed), 'constantSpeed=' + flag(a.constantSpeed), 'lengths=' + list(a.lengths),
      ...vertexFields(a), 'color=' + color(a.color)];
  }
  if (kind === 'PointAttachment') {
    return ['point', 'x=' + num(a.x), 'y=' + num(a.y), 'rotation=' + num(a.rotation), 'color=' + color(a.color)];
  }
  if (kind === 'ClippingAttachment') {
    return ['clipping', 'end=' + text(a.endSlot ? a.endSlot.name : null), ...vertexFields(a), 'color=' + color(a.color)];
  }
  return [kind];
}

function timelineLines(out, t) {
  const kind = className(t);
  let property = t.getPropertyId();
  if (kind === 'DeformTimeline') property -= t.attachment.id;
  const head = ['timeline', kind, 'property=' + int(property)];
  const curves = () => 'curves=' + list(t.curves);
  switch (kind) {
    case 'RotateTimeline': case 'TranslateTimeline': case 'ScaleTimeline': case 'ShearTimeline':
      out.add(...head, 'bone=' + int(t.boneIndex), 'frames=' + list(t.frames), curves()); break;
    case 'ColorTimeline': case 'TwoColorTimeline':
      out.add(...head, 'slot=' + int(t.slotIndex), 'frames=' + list(t.frames), curves()); break;
    case 'AttachmentTimeline':
      out.add(...head, 'slot=' + int(t.slotIndex), 'frames=' + list(t.frames), 'names=' + list(t.attachmentNames, text)); break;
    case 'DeformTimeline':
      out.add(...head, 'slot=' + int(t.slotIndex), 'attachment=' + text(t.attachment.name), 'frames=' + list(t.frames), curves());
      t.frameVertices.forEach((v, i) => out.add('vertices', int(i), list(v)));
      break;
    case 'EventTimeline':
      out.add(...head, 'frames=' + list(t.frames));
      t.events.forEach((e, i) => out.add('fire', int(i), text(e.data.name), 'time=' + num(e.time), 'int=' + int(e.intValue),
        'float=' + num(e.floatValue), 'string=' + text(e.stringValue), 'volume=' + num(e.volume === undefined ? 1 : e.volume),
        'balance=' + num(e.balance === undefined ? 0 : e.balance)));
      break;
    case 'DrawOrderTimeline':
      out.add(...head, 'frames=' + list(t.frames));
      // The set-up order reads the same whether kept as no list or as every index in turn.
      t.drawOrders.forEach((o, i) => out.add('order', int(i), list(o && o.some((v, k) => v !== k) ? o : [], int)));
      break;
    case 'IkConstraintTimeline':
      out.add(...head, 'constraint=' + int(t.ikConstraintIndex), 'frames=' + list(t.frames), curves()); break;
    case 'TransformConstraintTimeline':
      out.add(...head, 'constraint=' + int(t.transformConstraintIndex), 'frames=' + list(t.frames), curves()); break;
    default:
      out.add(...head, 'constraint=' + int(t.pathConstraintIndex), 'frames=' + list(t.frames), curves());
  }
}

export function dumpSkeletonData(data, atlas) {
  const out = new Lines();
  out.add('skeleton', 'hash=' + text(data.hash), 'version=' + text(data.version), 'x=' + num(data.x || 0),
    'y=' + num(data.y || 0), 'width=' + num(data.width || 0), 'height=' + num(data.height || 0),
    'fps=' + num(data.fps === undefined ? 30 : data.fps), 'images=' + text(data.imagesPath));
  for (const b of data.bones) {
    out.add('bone', int(b.index), text(b.name), 'parent=' + text(b.parent ? b.parent.name : null), 'length=' + num(b.length),
      'x=' + num(b.x), 'y=' + num(b.y), 'rotation=' + num(b.rotation), 'scaleX=' + num(b.scaleX), 'scaleY=' + num(b.scaleY),
      'shearX=' + num(b.shearX), 'shearY=' + num(b.shearY), 'transform=' + int(b.transformMode), 'skin=' + flag(b.skinRequired));
  }
  for (const s of data.slots) {
    out.add('slot', int(s.index), text(s.name), 'bone=' + text(s.boneData.name), 'color=' + color(s.color),
      'dark=' + (s.darkColor ? list([s.darkColor.r, s.darkColor.g, s.darkColor.b]) : 'null'), 'attachment=' + text(s.attachmentName), 'blend=' + int(s.blendMode));
  }
  for (const c of data.ikConstraints) {
    out.add('ik', text(c.name), 'order=' + int(c.order), 'skin=' + flag(c.skinRequired), 'bones=' + names(c.bones),
      'target=' + text(c.target.name), 'mix=' + num(c.mix), 'softness=' + num(c.softness), 'bend=' + int(c.bendDirection),
      'compress=' + flag(c.compress), 'stretch=' + flag(c.stretch), 'uniform=' + flag(c.uniform));
  }
  for (const c of data.transformConstraints) {
    out.add('transform', text(c.name), 'order=' + int(c.order), 'skin=' + flag(c.skinRequired), 'bones=' + names(c.bones),
      'target=' + text(c.target.name), 'local=' + flag(c.local), 'relative=' + flag(c.relative),
      'rotation=' + num(c.offsetRotation), 'x=' + num(c.offsetX), 'y=' + num(c.offsetY), 'scaleX=' + num(c.offsetScaleX),
      'scaleY=' + num(c.offsetScaleY), 'shearY=' + num(c.offsetShearY), 'rotateMix=' + num(c.rotateMix),
      'translateMix=' + num(c.translateMix), 'scaleMix=' + num(c.scaleMix), 'shearMix=' + num(c.shearMix));
  }
  for (const c of data.pathConstraints) {
    out.add('path', text(c.name), 'order=' + int(c.order), 'skin=' + flag(c.skinRequired), 'bones=' + names(c.bones),
      'target=' + text(c.target.name), 'positionMode=' + int(c.positionMode), 'spacingMode=' + int(c.spacingMode),
      'rotateMode=' + int(c.rotateMode), 'rotation=' + num(c.offsetRotation), 'position=' + num(c.position),
      'spacing=' + num(c.spacing), 'rotateMix=' + num(c.rotateMix), 'translateMix=' + num(c.translateMix));
  }
  for (const e of data.events) {
    out.add('event', text(e.name), 'int=' + int(e.intValue), 'float=' + num(e.floatValue), 'string=' + text(e.stringValue),
      'audio=' + text(e.audioPath), 'volume=' + num(e.volume === undefined ? 1 : e.volume),
      'balance=' + num(e.balance === undefined ? 0 : e.balance));
  }
  for (const skin of data.skins) {
    out.add('skin', text(skin.name), 'bones=' + names(skin.bones), 'constraints=' + names(skin.constraints));
    const entries = skin.getAttachments().slice().sort((a, b) =>
      a.slotIndex - b.slotIndex || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const e of entries) {
      out.add('attachment', int(e.slotIndex), text(e.name), 'name=' + text(e.attachment.name), ...attachmentFields(atlas, e.attachment));
    }
  }
  for (const a of data.animations) {
    out.add('animation', text(a.name), 'duration=' + num(a.duration), 'timelines=' + int(a.timelines.length));
    for (const t of a.timelines) timelineLines(out, t);
  }
  return out.toString();
}

// ---- pose dump ----
function applyEdit(skeleton, text) {
  const match = /^(.*)\.([^.=]+)=(.*)$/.exec(text);
  if (!match) throw new Error('bad --set ' + text);
  const [, target, property, valueText] = match;
  const value = Number(valueText);
  if (target === 'skeleton') { skeleton[property] = value; return; }
  const colon = target.indexOf(':');
  if (colon >= 0) {
    const kind = target.slice(0, colon), name = target.slice(colon + 1);
    const c = kind === 'ik' ? skeleton.findIkConstraint(name)
      : kind === 'transform' ? skeleton.findTransformConstraint(name) : skeleton.findPathConstraint(name);
    c[property] = property === 'compress' || property === 'stretch' ? value !== 0 : value;
    return;
  }
  const bone = skeleton.findBone(target);
  if (property === 'transform') bone.data.transformMode = value;
  else bone[property] = value;
}

// ---- clipping, computed here on its own: area and box of what a clip polygon leaves ----
function polygonArea(points) {
  let area = 0;
  for (let i = 0, j = points.length / 2 - 1; i < points.length / 2; j = i++) {
    area += points[j * 2] * points[i * 2 + 1] - points[i * 2] * points[j * 2 + 1];
  }
  return area / 2;
}
// Ear clipping of a simple polygon into triangles (lists of six numbers).
function earClip(points) {
  const corners = [];
  for (let i = 0; i < points.length / 2; i++) {
    const last = corners[corners.length - 1];
    if (last !== undefined && points[last * 2] === points[i * 2] && points[last * 2 + 1] === points[i * 2 + 1]) continue;
    corners.push(i);
  }
  if (corners.length > 1) {
    const f = corners[0], l = corners[corners.length - 1];
    if (points[f * 2] === points[l * 2] && points[f * 2 + 1] === points[l * 2 + 1]) corners.pop();
  }
  const area = polygonArea(points);
  if (corners.length < 3 || area === 0) return [];
  const sign = Math.sign(area);
  const p = (i) => [points[i * 2], points[i * 2 + 1]];
  const cross = (a, b, c) => (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
  const triangles = [];
  let guard = corners.length * corners.length + 8;
  while (corners.length > 3 && guard-- > 0) {
    let cut = false;
    for (let i = 0; i < corners.length && !cut; i++) {
      const n = corners.length;
      const a = p(corners[(i + n - 1) % n]), b = p(corners[i]), c = p(corners[(i + 1) % n]);
      if (cross(a, b, c) * sign <= 0) continue;
      const blocked = corners.some((k) => {
        if (k === corners[(i + n - 1) % n] || k === corners[i] || k === corners[(i + 1) % n]) return false;
        const q = p(k);
        return cross(a, b, q) * sign >= 0 && cross(b, c, q) * sign >= 0 && cross(c, a, q) * sign >= 0;
      });
      if (blocked) continue;
      triangles.push([...a, ...b, ...c]);
      corners.splice(i, 1);
      cut = true;
    }
    if (!cut) corners.shift();
  }
  if (corners.length === 3) triangles.push([...p(corners[0]), ...p(corners[1]), ...p(corners[2])]);
  return triangles.filter((t) => polygonArea(t) !== 0);
}
// The part of a polygon on the inner side of each edge of a convex polygon.
function clipConvex(subject, convex) {
  const sign = Math.sign(polygonArea(convex));
  let output = subject;
  const n = convex.length / 2;
  for (let e = 0; e < n && output.length; e++) {
    const ex = convex[e * 2], ey = convex[e * 2 + 1];
    const dx = convex[((e + 1) % n) * 2] - ex, dy = convex[((e + 1) % n) * 2 + 1] - ey;
    const side = (x, y) => (dx * (y - ey) - dy * (x - ex)) * sign;
    const input = output;
    output = [];
    for (let i = 0; i < input.length / 2; i++) {
      const px = input[i * 2], py = input[i * 2 + 1];
      const j = (i + 1) % (input.length / 2);
      const qx = input[j * 2], qy = input[j * 2 + 1];
      const sp = side(px, py), sq = side(qx, qy);
      if (sp >= 0) output.push(px, py);
      if ((sp >= 0) !== (sq >= 0)) {
        const t = sp / (sp - sq);
        output.push(px + (qx - px) * t, py + (qy - py) * t);
      }
    }
  }
  return output;
}
function clippedSummary(world, triangles, clipPolygon) {
  const parts = earClip(clipPolygon);
  let area = 0, minX = 0, minY = 0, maxX = 0, maxY = 0, first = true;
  for (let i = 0; i + 2 < triangles.length; i += 3) {
    const tri = [];
    for (const k of [triangles[i], triangles[i + 1], triangles[i + 2]]) tri.push(world[k * 2], world[k * 2 + 1]);
    for (const part of parts) {
      const piece = clipConvex(tri, part);
      if (piece.length < 6) continue;
      area += Math.abs(polygonArea(piece));
      for (let k = 0; k < piece.length; k += 2) {
        if (first || piece[k] < minX) minX = piece[k];
        if (first || piece[k] > maxX) maxX = piece[k];
        if (first || piece[k + 1] < minY) minY = piece[k + 1];
        if (first || piece[k + 1] > maxY) maxY = piece[k + 1];
        first = false;
      }
    }
  }
  return { area, minX, minY, maxX, maxY };
}

function dumpClipping(out, skeleton) {
  let clip = null, polygon = null;
  for (const slot of skeleton.drawOrder) {
    const a = slot.getAttachment();
    if (slot.bone.active && a) {
      const kind = className(a);
      if (kind === 'ClippingAttachment' && !clip) {
        clip = a;
        polygon = new Float32Array(a.worldVerticesLength);
        a.computeWorldVertices(slot, 0, a.worldVerticesLength, polygon, 0, 2);
        polygon = Array.from(polygon);
      } else if (clip && (kind === 'RegionAttachment' || kind === 'MeshAttachment')) {
        let world, triangles;
        if (kind === 'RegionAttachment') {
          world = new Float32Array(8);
          a.computeWorldVertices(slot.bone, world, 0, 2);
          triangles = [0, 1, 2, 2, 3, 0];
        } else {
          world = new Float32Array(a.worldVerticesLength);
          a.computeWorldVertices(slot, 0, a.worldVerticesLength, world, 0, 2);
          triangles = a.triangles;
        }
        const s = clippedSummary(world, triangles, polygon);
        out.add('clip', int(slot.data.index), text(slot.data.name), 'area=' + num(s.area), 'min=' + list([s.minX, s.minY]),
          'max=' + list([s.maxX, s.maxY]));
      }
    }
    if (clip && clip.endSlot === slot.data) { clip = null; polygon = null; }
  }
}

export function dumpPose(skeleton) {
  const out = new Lines();
  skeleton.bones.forEach((b, i) => out.add('bone', int(i), text(b.data.name), 'active=' + flag(b.active), 'a=' + num(b.matrix.a),
    'b=' + num(b.matrix.c), 'c=' + num(b.matrix.b), 'd=' + num(b.matrix.d), 'worldX=' + num(b.worldX), 'worldY=' + num(b.worldY)));
  for (const slot of skeleton.drawOrder) {
    const a = slot.getAttachment();
    if (!a || !slot.bone.active) continue;
    const head = ['attachment', int(slot.data.index), text(slot.data.name), text(a.name)];
    const kind = className(a);
    if (kind === 'RegionAttachment') {
      const world = new Float32Array(8);
      a.computeWorldVertices(slot.bone, world, 0, 2);
      out.add(...head, 'world=' + list(world));
    } else if (kind === 'PointAttachment') {
      const v = new base.Vector2();
      a.computeWorldPosition(slot.bone, v);
      out.add(...head, 'world=' + list([v.x, v.y]), 'rotation=' + num(a.computeWorldRotation(slot.bone)));
    } else {
      const world = new Float32Array(a.worldVerticesLength);
      a.computeWorldVertices(slot, 0, a.worldVerticesLength, world, 0, 2);
      out.add(...head, 'world=' + list(world));
    }
  }
  dumpClipping(out, skeleton);
  const bounds = new spine.SkeletonBounds();
  bounds.update(skeleton, true);
  const none = bounds.polygons.length === 0;
  const minX = none ? 0 : bounds.minX, minY = none ? 0 : bounds.minY, maxX = none ? 0 : bounds.maxX, maxY = none ? 0 : bounds.maxY;
  out.add('bounds', 'polygons=' + int(bounds.polygons.length), 'min=' + list([minX, minY]), 'max=' + list([maxX, maxY]));
  if (!none) {
    const steps = 8, width = maxX - minX, height = maxY - minY;
    for (let row = 0; row <= steps + 2; row++) {
      const y = Math.fround(Math.fround(minY + Math.fround(height * (row - 1)) / steps) + 0.0137);
      const hits = [];
      for (let column = 0; column <= steps + 2; column++) {
        const x = Math.fround(Math.fround(minX + Math.fround(width * (column - 1)) / steps) + 0.0173);
        const hit = bounds.containsPoint(x, y);
        hits.push(hit ? hit.name : '-');
      }
      out.add('hits', int(row), list(hits, text));
    }
  }
  return out.toString();
}

export function poseSkeleton(data, options) {
  base.settings.yDown = !!options.ydown;
  const skeleton = new spine.Skeleton(data);
  if (options.skin) {
    skeleton.setSkinByName(options.skin);
    skeleton.setSlotsToSetupPose();
  }
  for (const edit of options.edits) applyEdit(skeleton, edit);
  skeleton.updateWorldTransform();
  return skeleton;
}

// ---- playback dump: the same sequence language as tools/spine/SkeletonPlay.h ----
function parseSequence(sequence) {
  const commands = [];
  let time = 0;
  for (const item of sequence.split(';')) {
    const words = item.trim().split(/\s+/).filter((w) => w.length);
    if (!words.length) continue;
    if (words[0][0] === '+') {
      time += Math.fround(parseFloat(words[0].slice(1)));
      time = Math.fround(time);
      words.shift();
    }
    commands.push({ time, words });
  }
  return commands;
}
const option = (words, key, fallback) => {
  const w = words.find((x) => x.startsWith(key + '='));
  return w === undefined ? fallback : parseFloat(w.slice(key.length + 1));
};
function parseTarget(textValue) {
  const colon = textValue.indexOf(':');
  let rest = textValue.slice(colon + 1), loop = false;
  if (rest.endsWith(':loop')) { loop = true; rest = rest.slice(0, -5); }
  return { track: parseInt(textValue, 10), animation: rest, loop };
}
function configure(entry, words) {
  entry.mixDuration = option(words, 'mix', entry.mixDuration);
  entry.alpha = option(words, 'alpha', entry.alpha);
  entry.trackEnd = option(words, 'end', entry.trackEnd);
  entry.timeScale = option(words, 'scale', entry.timeScale);
  if (words.includes('hold')) entry.holdPrevious = true;
  if (words.includes('additive')) entry.mixBlend = base.MixBlend.add;
}
// The frame step, and the frame and time it last changed at, in single precision as ours.
class Clock {
  constructor() { this.delta = Math.fround(1 / 60); this.baseTime = 0; this.baseFrame = 0; }
  now(frame) { return Math.fround(this.baseTime + Math.fround((frame - this.baseFrame) * this.delta)); }
}
function runCommand(skeleton, state, stateData, words, clock, frame) {
  const verb = words[0];
  const track = words.length > 1 ? parseInt(words[1], 10) : 0;
  if (verb === 'delta' && words.length === 2) {
    clock.baseTime = clock.now(frame);
    clock.baseFrame = frame;
    clock.delta = Math.fround(parseFloat(words[1]));
  } else if (verb === 'skin' && words.length === 2) skeleton.setSkinByName(words[1]);
  else if (verb === 'speed' && words.length === 2) state.timeScale = Math.fround(parseFloat(words[1]));
  else if (verb === 'seek' && words.length === 3) {
    const entry = state.tracks[track];
    if (entry) entry.trackTime = Math.fround(parseFloat(words[2]));
  } else if (verb === 'clear') { if (words.length > 1) state.clearTrack(track); else state.clearTracks(); }
  else if (verb === 'empty') state.setEmptyAnimation(track, option(words, 'mix', 0));
  else if (verb === 'add-empty') state.addEmptyAnimation(track, option(words, 'mix', 0), option(words, 'delay', 0));
  else if (verb === 'empties') state.setEmptyAnimations(option(words, 'mix', 0));
  else if (verb.startsWith('defaultMix=')) stateData.defaultMix = parseFloat(verb.slice(11));
  else if (verb === 'mix') stateData.setMix(words[1], words[2], parseFloat(words[3]));
  else {
    const adding = verb === 'add';
    const t = parseTarget(adding ? words[1] : verb);
    const entry = adding ? state.addAnimation(t.track, t.animation, t.loop, option(words, 'delay', 0))
      : state.setAnimation(t.track, t.animation, t.loop);
    configure(entry, words);
  }
}

export function play(data, sequence, frames) {
  const out = new Lines();
  base.settings.yDown = false;
  const skeleton = new spine.Skeleton(data);
  skeleton.setToSetupPose();
  skeleton.updateWorldTransform();
  const stateData = new spine.AnimationStateData(data);
  const state = new spine.AnimationState(stateData);
  const log = (kind) => (entry, event) => {
    const parts = ['event', int(kind), int(entry.trackIndex), text(entry.animation.name)];
    if (event) {
      parts.push(text(event.data.name), 'int=' + int(event.intValue), 'float=' + num(event.floatValue),
        'string=' + text(event.stringValue), 'volume=' + num(event.volume === undefined ? 1 : event.volume),
        'balance=' + num(event.balance === undefined ? 0 : event.balance));
    }
    out.add(...parts);
  };
  state.addListener({ start: log(0), interrupt: log(1), end: log(2), complete: log(3), dispose: log(4), event: log(5) });
  const commands = parseSequence(sequence);
  const clock = new Clock();
  let next = 0;
  for (let frame = 0; frame < frames; frame++) {
    while (next < commands.length && commands[next].time <= clock.now(frame) + 1e-6) {
      runCommand(skeleton, state, stateData, commands[next++].words, clock, frame);
    }
    state.update(clock.delta);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    out.add('frame', int(frame));
    skeleton.bones.forEach((b, i) => out.add('b', int(i), list([b.matrix.a, b.matrix.c, b.matrix.b, b.matrix.d, b.worldX, b.worldY])));
    skeleton.slots.forEach((s, i) => {
      const c = s.color, d = s.darkColor;
      const a = s.getAttachment();
      out.add('s', int(i), list([c.r, c.g, c.b, c.a]), d ? list([d.r, d.g, d.b]) : '-', text(a ? a.name : null), list(s.deform));
    });
    out.add('order', list(skeleton.drawOrder.map((s) => s.data.index), int));
  }
  state.clearTracks();
  return out.toString();
}

// ---- drawn vertices: every animation looped from its start for 30 frames of 1/60 s ----
export function drawnVertices(data, frames = 30) {
  const out = new Lines();
  base.settings.yDown = false;
  for (const animation of data.animations) {
    const skeleton = new spine.Skeleton(data);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    const state = new spine.AnimationState(new spine.AnimationStateData(data));
    state.setAnimation(0, animation.name, true);
    state.apply(skeleton);
    for (let i = 0; i < frames; i++) {
      state.update(Math.fround(1 / 60));
      state.apply(skeleton);
      skeleton.updateWorldTransform();
    }
    out.add('animation', text(animation.name));
    for (const slot of skeleton.drawOrder) {
      const a = slot.getAttachment();
      if (!a || !slot.bone.active || slot.color.a === 0 || (a.color && a.color.a === 0)) continue;
      let world;
      if (a instanceof spine.RegionAttachment) {
        world = new Float32Array(8);
        a.computeWorldVertices(slot.bone, world, 0, 2);
      } else if (a instanceof spine.MeshAttachment) {
        world = new Float32Array(a.worldVerticesLength);
        a.computeWorldVertices(slot, 0, a.worldVerticesLength, world, 0, 2);
      } else continue;
      out.add('slot', int(slot.data.index), list(world));
    }
  }
  return out.toString();
}

// ---- benchmark: the same frame as bench/spine/SpineWorkload ----
// With a stagger, skeleton i's track starts stagger * i seconds in, as the out-of-step rows do.
export function bench(data, skeletons = 100, frames = 600, rounds = 3, stagger = 0) {
  base.settings.yDown = false;
  const stateData = new spine.AnimationStateData(data);
  const items = [];
  for (let i = 0; i < skeletons; i++) {
    const skeleton = new spine.Skeleton(data);
    const state = new spine.AnimationState(stateData);
    state.setAnimation(0, 'loop', true);
    if (stagger !== 0) state.update(stagger * i);
    items.push({ skeleton, state });
  }
  const world = new Float32Array(4096);
  const frame = () => {
    for (const { skeleton, state } of items) {
      state.update(1 / 60);
      state.apply(skeleton);
      skeleton.updateWorldTransform();
      for (const slot of skeleton.drawOrder) {
        const a = slot.getAttachment();
        if (!a) continue;
        if (a instanceof spine.RegionAttachment) a.computeWorldVertices(slot.bone, world, 0, 2);
        else if (a instanceof spine.MeshAttachment) a.computeWorldVertices(slot, 0, a.worldVerticesLength, world, 0, 2);
      }
    }
  };
  for (let i = 0; i < 60; i++) frame();
  let best = Infinity;
  for (let r = 0; r < rounds; r++) {
    const start = performance.now();
    for (let i = 0; i < frames; i++) frame();
    best = Math.min(best, (performance.now() - start) * 1000 / (frames * skeletons));
  }
  return best;
}

// Loading from memory: JSON text parsed and read, and the binary read.
export function benchLoad(skeletonBase, atlasPath, rounds = 200) {
  const atlas = loadAtlas(atlasPath);
  const text = fs.readFileSync(skeletonBase + '.json', 'utf8');
  const bytes = new Uint8Array(fs.readFileSync(skeletonBase + '.skel'));
  const loader = new spine.AtlasAttachmentLoader(atlas);
  const time = (fn) => {
    for (let i = 0; i < 20; i++) fn();
    const start = performance.now();
    for (let i = 0; i < rounds; i++) fn();
    return (performance.now() - start) * 1000 / rounds;
  };
  return {
    json: time(() => new spine.SkeletonJson(loader).readSkeletonData(JSON.parse(text))),
    skel: time(() => new spine.SkeletonBinary(loader).readSkeletonData(bytes)),
  };
}

function parseOptions(args) {
  const options = { edits: [], ydown: false, skin: null };
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--ydown') options.ydown = true;
    else if (args[i] === '--skin') options.skin = args[++i];
    else if (args[i] === '--set') options.edits.push(args[++i]);
    else throw new Error('unknown option ' + args[i]);
  }
  return options;
}

function main(argv) {
  const [command, ...args] = argv;
  if (command === 'dump' && args.length === 2) {
    const atlas = loadAtlas(args[1]);
    const data = loadSkeleton(args[0], atlas);
    process.stdout.write(dumpSkeletonData(data, atlas));
    return 0;
  }
  if (command === 'pose' && args.length >= 2) {
    const atlas = loadAtlas(args[1]);
    const data = loadSkeleton(args[0], atlas);
    process.stdout.write(dumpPose(poseSkeleton(data, parseOptions(args.slice(2)))));
    return 0;
  }
  if (command === 'play' && args.length >= 2) {
    const atlas = loadAtlas(args[1]);
    const data = loadSkeleton(args[0], atlas);
    let sequence = '', frames = 600;
    for (let i = 2; i + 1 < args.length; i += 2) {
      if (args[i] === '--seq') sequence = args[i + 1];
      else if (args[i] === '--frames') frames = parseInt(args[i + 1], 10);
    }
    process.stdout.write(play(data, sequence, frames));
    return 0;
  }
  if (command === 'verts' && args.length === 2) {
    const atlas = loadAtlas(args[1]);
    process.stdout.write(drawnVertices(loadSkeleton(args[0], atlas)));
    return 0;
  }
  if (command === 'bench-load' && args.length >= 2) {
    const result = benchLoad(args[0], args[1]);
    process.stdout.write(`json_us ${result.json.toFixed(3)}\nskel_us ${result.skel.toFixed(3)}\n`);
    return 0;
  }
  if (command === 'bench' && args.length >= 2) {
    const atlas = loadAtlas(args[1]);
    const data = loadSkeleton(args[0], atlas);
    let skeletons = 100, stagger = 0;
    for (let i = 2; i + 1 < args.length; i += 2) {
      if (args[i] === '--skeletons') skeletons = parseInt(args[i + 1], 10);
      else if (args[i] === '--stagger') stagger = parseFloat(args[i + 1]);
    }
    process.stdout.write(`us_per_skeleton_frame ${bench(data, skeletons, 600, 3, stagger).toFixed(3)}\n`);
    return 0;
  }
  process.stderr.write('usage: node peer.mjs dump SKELETON ATLAS\n       node peer.mjs bench SKELETON ATLAS [--skeletons N] [--stagger SECONDS]\n       node peer.mjs play SKELETON ATLAS --seq SEQUENCE [--frames N]\n       node peer.mjs pose SKELETON ATLAS [--skin NAME] [--ydown] [--set TARGET.PROPERTY=VALUE]...\n');
  return 2;
}

if (import.meta.url === `file://${process.argv[1]}` || process.argv[1].endsWith('peer.mjs')) {
  process.exitCode = main(process.argv.slice(2));
}
