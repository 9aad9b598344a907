// The sample's own scene layer: nodes whose state lives in the typed arrays of one node
// memory pool, each mirrored by a native node proxy, sprites and masks drawn by the
// renderer's assemblers, and one render flow that draws the frame. Sample code: it shows
// how a game drives the renderer, it is not part of the runtime.
'use strict';

var SLOTS_PER_UNIT = 1024;
var NO_PARENT = 0xFFFFFFFF;

// Bits of a node's flag word and of an assembler's.
var LOCAL_TRANSFORM = 0x4, WORLD_TRANSFORM = 0x8, OPACITY = 0x20, RENDER = 0x80, POST_RENDER = 0x200;
var REBUILD_VERTICES = 0x2;
// This layer raises VERTICES_WRITTEN whenever it writes a quad's vertices or indices after
// making them (Quad.prototype.written), and says so with MARKS_WRITES: a frame in which
// nothing moved then reads only the quads so marked.
var MARKS_WRITES = 0x4, VERTICES_WRITTEN = 0x8;

var SPRITE_PROGRAM = {
    name: 'sprite',
    vert: 'uniform mat4 kt_matViewProj;\n' +
          'attribute vec2 a_position; attribute vec2 a_uv0; attribute vec4 a_color;\n' +
          'varying vec2 v_uv; varying vec4 v_color;\n' +
          'void main() { v_uv = a_uv0; v_color = a_color; gl_Position = kt_matViewProj * vec4(a_position, 0.0, 1.0); }',
    frag: 'precision mediump float; uniform sampler2D texture; varying vec2 v_uv; varying vec4 v_color;\n' +
          'void main() { gl_FragColor = texture2D(texture, v_uv) * v_color; }',
};
var COLOUR_PROGRAM = {
    name: 'colour',
    vert: 'uniform mat4 kt_matViewProj; attribute vec2 a_position; attribute vec4 a_color; varying vec4 v_color;\n' +
          'void main() { v_color = a_color; gl_Position = kt_matViewProj * vec4(a_position, 0.0, 1.0); }',
    frag: 'precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }',
};
// Label quads come with the node's world matrix; coverage is the atlas's alpha.
var LABEL_PROGRAM = {
    name: 'label',
    vert: 'uniform mat4 kt_matViewProj; uniform mat4 kt_matWorld;\n' +
          'attribute vec2 a_position; attribute vec2 a_uv0; attribute vec4 a_color;\n' +
          'varying vec2 v_uv; varying vec4 v_color;\n' +
          'void main() { v_uv = a_uv0; v_color = a_color;' +
          ' gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0); }',
    frag: 'precision mediump float; uniform sampler2D texture; varying vec2 v_uv; varying vec4 v_color;\n' +
          'void main() { gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(texture, v_uv).a); }',
};

// One run of node slots: the arrays the native pool reads and writes in place.
function Unit(pool, id) {
    var n = SLOTS_PER_UNIT;
    this.id = id;
    this.used = 0;
    this.unitInfo = new Uint16Array(2);
    this.unitInfo[1] = 1;
    this.slotInfo = new Uint16Array(n * 2);
    this.dirty = new Uint32Array(n);
    this.trs = new Float32Array(n * 10);
    this.localMat = new Float32Array(n * 16);
    this.worldMat = new Float32Array(n * 16);
    this.parent = new Uint32Array(n * 2);
    this.zOrder = new Int32Array(n);
    this.cullingMask = new Int32Array(n);
    this.opacity = new Uint8Array(n);
    this.is3D = new Uint8Array(n);
    this.nodePtr = new Float64Array(n);
    this.skew = new Float32Array(n * 2);
    pool.updateCommonData(id, this.unitInfo, this.slotInfo);
    pool.updateNodeData(id, this.dirty, this.trs, this.localMat, this.worldMat, this.parent, this.zOrder,
                        this.cullingMask, this.opacity, this.is3D, this.nodePtr, this.skew);
}

function Node(scene, name) {
    var unit = scene._unitWithRoom();
    var slot = unit.used++;
    this.scene = scene;
    this.unit = unit;
    this.slot = slot;
    this.t = slot * 10;
    unit.slotInfo[slot * 2 + 1] = 1;
    unit.trs[this.t + 6] = 1;                 // rotation: the identity quaternion
    unit.trs[this.t + 7] = unit.trs[this.t + 8] = unit.trs[this.t + 9] = 1;
    unit.opacity[slot] = 255;
    unit.cullingMask[slot] = 1;
    unit.dirty[slot] = LOCAL_TRANSFORM | WORLD_TRANSFORM | OPACITY;
    this.proxy = new renderer.NodeProxy(unit.id, slot, name, name);
    this.proxy.notifyUpdateParent();   // a root of its own until linked: the flow computes its matrices
    this.children = [];
    this.parentNode = null;
}

Node.prototype.setPosition = function (x, y) {
    var trs = this.unit.trs;
    trs[this.t] = x;
    trs[this.t + 1] = y;
    this.unit.dirty[this.slot] |= LOCAL_TRANSFORM;
};
Node.prototype.getPosition = function () {
    return { x: this.unit.trs[this.t], y: this.unit.trs[this.t + 1] };
};
// Degrees about the z axis, anticlockwise.
Node.prototype.setRotation = function (degrees) {
    var half = degrees * Math.PI / 360;
    this.unit.trs[this.t + 5] = Math.sin(half);
    this.unit.trs[this.t + 6] = Math.cos(half);
    this.unit.dirty[this.slot] |= LOCAL_TRANSFORM;
};
Node.prototype.setScale = function (sx, sy) {
    this.unit.trs[this.t + 7] = sx;
    this.unit.trs[this.t + 8] = sy === undefined ? sx : sy;
    this.unit.dirty[this.slot] |= LOCAL_TRANSFORM;
};
Node.prototype.setOpacity = function (opacity) {
    this.unit.opacity[this.slot] = opacity;
    this.unit.dirty[this.slot] |= OPACITY;
};
Node.prototype.addChild = function (child) {
    if (child.parentNode) child.parentNode.children.splice(child.parentNode.children.indexOf(child), 1);
    child.parentNode = this;
    this.children.push(child);
    child.unit.parent[child.slot * 2] = this.unit.id;
    child.unit.parent[child.slot * 2 + 1] = this.slot;
    child.unit.dirty[child.slot] |= WORLD_TRANSFORM;
    child.proxy.notifyUpdateParent();
};
Node.prototype.setAssembler = function (assembler, flags) {
    this.assembler = assembler;
    this.unit.dirty[this.slot] |= RENDER | (flags || 0);
    this.proxy.setAssembler(assembler);
};
Node.prototype.destroy = function () {
    this.proxy.destroyImmediately();
    this.unit.slotInfo[this.slot * 2 + 1] = 0;
};

// The geometry of one quad sprite as script keeps it: four vertices (x, y, u, v, colour),
// six indices, the local rectangle and the assembler's flag word.
function Quad(width, height, colour) {
    var buffer = new ArrayBuffer(4 * 20);
    this.vertices = new Float32Array(buffer);
    var words = new Uint32Array(buffer);
    var packed = ((colour[3] << 24) | (colour[2] << 16) | (colour[1] << 8) | colour[0]) >>> 0;
    var uv = [[0, 1], [1, 1], [0, 0], [1, 0]];
    for (var i = 0; i < 4; ++i) {
        this.vertices[i * 5 + 2] = uv[i][0];
        this.vertices[i * 5 + 3] = uv[i][1];
        words[i * 5 + 4] = packed;
    }
    this.indices = new Uint16Array([0, 1, 2, 1, 3, 2]);
    this.local = new Float32Array([-width / 2, -height / 2, width / 2, height / 2]);
    this.flags = new Uint32Array([REBUILD_VERTICES | MARKS_WRITES]);
    this.list = new renderer.RenderDataList();
    this.list.updateMesh(0, this.vertices, this.indices);
}
// Whoever writes this quad's vertices or indices in place calls this after the write.
Quad.prototype.written = function () {
    this.flags[0] |= VERTICES_WRITTEN;
};

// Programs beyond the scene's own (a character's) come in extraPrograms.
function Scene(device, width, height, extraPrograms) {
    this.device = device;
    this.width = width;
    this.height = height;
    this.pool = new renderer.NodeMemPool();
    this.units = [];
    this.forward = new renderer.ForwardRenderer();
    this.forward.init(device, [SPRITE_PROGRAM, COLOUR_PROGRAM, LABEL_PROGRAM].concat(extraPrograms || []), null,
                      width, height);
    this.camera = new renderer.Camera();
    this.camera.setType(1);
    this.camera.setOrthoHeight(height / 2);
    this.camera.setNear(0.1);
    this.camera.setFar(2000);
    this.camera.setStages(['transparent']);
    this.camera.setColor(0.1, 0.12, 0.16, 1);
    this.camera.setClearFlags(7);
    this.camera.setWorldMatrix({ m00: 1, m01: 0, m02: 0, m03: 0, m04: 0, m05: 1, m06: 0, m07: 0, m08: 0, m09: 0,
                                 m10: 1, m11: 0, m12: width / 2, m13: height / 2, m14: 1000, m15: 1 });
    this.renderScene = new renderer.Scene();
    this.renderScene.addCamera(this.camera);
    this.flow = new renderer.RenderFlow(device, this.renderScene, this.forward);
    this.format = new gfx.VertexFormatNative([
        { name: 'a_position', type: 5126, num: 2 },
        { name: 'a_uv0', type: 5126, num: 2 },
        { name: 'a_color', type: 5121, num: 4, normalize: true },
    ]);
    this.effects = {};
    this.root = new Node(this, 'root');
}

Scene.prototype._unitWithRoom = function () {
    var last = this.units[this.units.length - 1];
    if (last && last.used < SLOTS_PER_UNIT) return last;
    var unit = new Unit(this.pool, this.units.length);
    this.units.push(unit);
    return unit;
};

Scene.prototype.createNode = function (name, parent) {
    var node = new Node(this, name || 'node');
    (parent || this.root).addChild(node);
    return node;
};

// Labels lay their quads out downwards, so nothing is culled.
function blendedPass(program, properties) {
    return { _programName: program, _stage: 'transparent', _cullMode: 0, _blend: true, _blendEq: 32774, _blendSrc: 770,
             _blendDst: 771, _blendAlphaEq: 32774, _blendSrcAlpha: 1, _blendDstAlpha: 771,
             _properties: properties || {} };
}

// One effect per texture, shared by every sprite drawn with it, so they batch.
Scene.prototype.spriteEffect = function (texture) {
    var key = texture ? 'sprite' + (texture.__sceneKey || (texture.__sceneKey = Object.keys(this.effects).length + 1))
                      : 'colour';
    if (this.effects[key]) return this.effects[key];
    var effect = new renderer.EffectNative();
    effect.init([{ _passes: [texture ? blendedPass('sprite', { texture: { type: 29, value: texture } })
                                     : blendedPass('colour')] }]);
    this.effects[key] = effect;
    return effect;
};

Scene.prototype._assemble = function (assembler, quad, texture) {
    assembler.setVertexFormat(this.format);
    assembler.setRenderDataList(quad.list);
    assembler.setLocalData(quad.local);
    assembler.setDirty(quad.flags);
    assembler.updateEffect(0, this.spriteEffect(texture));
    assembler.quad = quad;
    return assembler;
};

// A textured (or, without a texture, plain) quad sprite on a new node.
Scene.prototype.createSprite = function (texture, width, height, parent, colour, name) {
    var node = this.createNode(name || 'sprite', parent);
    var quad = new Quad(width, height, colour || [255, 255, 255, 255]);
    node.setAssembler(this._assemble(new renderer.SimpleSprite2D(), quad, texture));
    return node;
};

// A node whose children draw only inside its rectangle.
Scene.prototype.createMask = function (width, height, parent) {
    var node = this.createNode('mask', parent);
    var mask = this._assemble(new renderer.MaskAssembler(), new Quad(width, height, [255, 255, 255, 255]), null);
    mask.setImageStencil(true);
    var clear = this._assemble(new renderer.SimpleSprite2D(), new Quad(this.width * 4, this.height * 4,
                                                                       [0, 0, 0, 0]), null);
    mask.setClearSubHandle(clear);
    node.clearHandle = clear;
    node.setAssembler(mask, POST_RENDER);
    return node;
};

// A text label on a new node, laid out by the runtime's label renderer from the two
// records it shares with script ("_cfg" and "_layout", described by _cfgFields and
// _layoutFields). setText changes the string; the next render lays it out again.
function Label(scene, text, fontPath, fontSize, colour, parent) {
    this.node = scene.createNode('label', parent);
    this.node.setAssembler(new renderer.CustomAssembler());
    this.renderer = new jsb.LabelRenderer();
    this.renderer.init({ node: { setContentSize: function () {} } });
    var cfg = jsb.LabelRenderer._cfgFields, layout = jsb.LabelRenderer._layoutFields;
    var little = jsb.__isLittleEndian__;
    this.config = new DataView(this.renderer._cfg);
    this.config.setFloat32(cfg.fontSize.offset, fontSize, little);
    var bytes = new Uint8Array(this.renderer._layout);
    bytes.set(colour, layout.color.offset);
    new DataView(this.renderer._layout).setFloat32(layout.lineHeight.offset, fontSize * 1.2, little);
    this.flagsOffset = cfg.updateFlags.offset;
    this.renderer.string = text;
    this.renderer.fontPath = fontPath;
    this.renderer.setEffect(scene.labelEffect());
    this.renderer.bindNodeProxy(this.node.proxy);
}
Label.prototype.setText = function (text) {
    if (text === this.renderer.string) return;
    this.renderer.string = text;
    var flags = this.config.getInt32(this.flagsOffset, true);
    this.config.setInt32(this.flagsOffset, flags | 1, true);
};
Label.prototype.render = function () { this.renderer.render(); };

Scene.prototype.labelEffect = function () {
    if (this._labelEffect) return this._labelEffect;
    var effect = new renderer.EffectNative();
    effect.init([{ _passes: [blendedPass('label', { texture: { type: 29, value: null },
                                                    outlineColor: { type: 100, value: new Float32Array(4) },
                                                    outlineSize: { type: 13, value: 0 } })] }]);
    this._labelEffect = new renderer.EffectVariant(effect);
    return this._labelEffect;
};

// The material of animation middleware: the sprite program, its texture set per batch.
Scene.prototype.middlewareEffect = function () {
    if (this._middlewareEffect) return this._middlewareEffect;
    var effect = new renderer.EffectNative();
    effect.init([{ _passes: [blendedPass('sprite', { texture: { type: 29, value: null } })] }]);
    this._middlewareEffect = new renderer.EffectVariant(effect);
    return this._middlewareEffect;
};

Scene.prototype.createLabel = function (text, fontPath, fontSize, colour, parent) {
    return new Label(this, text, fontPath, fontSize, colour, parent);
};

Scene.prototype.render = function (dt) {
    this.flow.render(this.root.proxy, dt);
};

module.exports = { Scene: Scene, Node: Node, SLOTS_PER_UNIT: SLOTS_PER_UNIT };
