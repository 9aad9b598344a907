// Test-only: a WebGL 1 rendering context over the runtime's `__gl` object, so a WebGL
// library from npm runs unmodified in kite-player. Not shipped with the runtime.
//
// What it adds to `__gl`: the WebGL 1 constants, uniform location objects over the numbers
// `__gl` uses, the WebGL-shaped texImage2D and texSubImage2D overloads over the 10-argument
// form (the tenth argument is the unpack alignment of the upload, which WebGL keeps as state),
// TypeErrors for calls WebGL refuses by throwing, and what a context has beside its
// functions (canvas, drawing buffer size, extensions, context attributes).
(function (global) {
    'use strict';

    var CONSTANTS = {
    NONE: 0x0,
    NO_ERROR: 0x0,
    POINTS: 0x0,
    ZERO: 0x0,
    LINES: 0x1,
    ONE: 0x1,
    LINE_LOOP: 0x2,
    LINE_STRIP: 0x3,
    TRIANGLES: 0x4,
    TRIANGLE_STRIP: 0x5,
    TRIANGLE_FAN: 0x6,
    DEPTH_BUFFER_BIT: 0x100,
    NEVER: 0x200,
    LESS: 0x201,
    EQUAL: 0x202,
    LEQUAL: 0x203,
    GREATER: 0x204,
    NOTEQUAL: 0x205,
    GEQUAL: 0x206,
    ALWAYS: 0x207,
    SRC_COLOR: 0x300,
    ONE_MINUS_SRC_COLOR: 0x301,
    SRC_ALPHA: 0x302,
    ONE_MINUS_SRC_ALPHA: 0x303,
    DST_ALPHA: 0x304,
    ONE_MINUS_DST_ALPHA: 0x305,
    DST_COLOR: 0x306,
    ONE_MINUS_DST_COLOR: 0x307,
    SRC_ALPHA_SATURATE: 0x308,
    STENCIL_BUFFER_BIT: 0x400,
    FRONT: 0x404,
    BACK: 0x405,
    FRONT_AND_BACK: 0x408,
    INVALID_ENUM: 0x500,
    INVALID_VALUE: 0x501,
    INVALID_OPERATION: 0x502,
    OUT_OF_MEMORY: 0x505,
    INVALID_FRAMEBUFFER_OPERATION: 0x506,
    CW: 0x900,
    CCW: 0x901,
    LINE_WIDTH: 0xB21,
    CULL_FACE: 0xB44,
    CULL_FACE_MODE: 0xB45,
    FRONT_FACE: 0xB46,
    DEPTH_RANGE: 0xB70,
    DEPTH_TEST: 0xB71,
    DEPTH_WRITEMASK: 0xB72,
    DEPTH_CLEAR_VALUE: 0xB73,
    DEPTH_FUNC: 0xB74,
    STENCIL_TEST: 0xB90,
    STENCIL_CLEAR_VALUE: 0xB91,
    STENCIL_FUNC: 0xB92,
    STENCIL_VALUE_MASK: 0xB93,
    STENCIL_FAIL: 0xB94,
    STENCIL_PASS_DEPTH_FAIL: 0xB95,
    STENCIL_PASS_DEPTH_PASS: 0xB96,
    STENCIL_REF: 0xB97,
    STENCIL_WRITEMASK: 0xB98,
    VIEWPORT: 0xBA2,
    DITHER: 0xBD0,
    BLEND: 0xBE2,
    SCISSOR_BOX: 0xC10,
    SCISSOR_TEST: 0xC11,
    COLOR_CLEAR_VALUE: 0xC22,
    COLOR_WRITEMASK: 0xC23,
    UNPACK_ALIGNMENT: 0xCF5,
    PACK_ALIGNMENT: 0xD05,
    MAX_TEXTURE_SIZE: 0xD33,
    MAX_VIEWPORT_DIMS: 0xD3A,
    SUBPIXEL_BITS: 0xD50,
    RED_BITS: 0xD52,
    GREEN_BITS: 0xD53,
    BLUE_BITS: 0xD54,
    ALPHA_BITS: 0xD55,
    DEPTH_BITS: 0xD56,
    STENCIL_BITS: 0xD57,
    TEXTURE_2D: 0xDE1,
    DONT_CARE: 0x1100,
    FASTEST: 0x1101,
    NICEST: 0x1102,
    BYTE: 0x1400,
    UNSIGNED_BYTE: 0x1401,
    SHORT: 0x1402,
    UNSIGNED_SHORT: 0x1403,
    INT: 0x1404,
    UNSIGNED_INT: 0x1405,
    FLOAT: 0x1406,
    INVERT: 0x150A,
    TEXTURE: 0x1702,
    DEPTH_COMPONENT: 0x1902,
    ALPHA: 0x1906,
    RGB: 0x1907,
    RGBA: 0x1908,
    LUMINANCE: 0x1909,
    LUMINANCE_ALPHA: 0x190A,
    KEEP: 0x1E00,
    REPLACE: 0x1E01,
    INCR: 0x1E02,
    DECR: 0x1E03,
    VENDOR: 0x1F00,
    RENDERER: 0x1F01,
    VERSION: 0x1F02,
    NEAREST: 0x2600,
    LINEAR: 0x2601,
    NEAREST_MIPMAP_NEAREST: 0x2700,
    LINEAR_MIPMAP_NEAREST: 0x2701,
    NEAREST_MIPMAP_LINEAR: 0x2702,
    LINEAR_MIPMAP_LINEAR: 0x2703,
    TEXTURE_MAG_FILTER: 0x2800,
    TEXTURE_MIN_FILTER: 0x2801,
    TEXTURE_WRAP_S: 0x2802,
    TEXTURE_WRAP_T: 0x2803,
    REPEAT: 0x2901,
    POLYGON_OFFSET_UNITS: 0x2A00,
    COLOR_BUFFER_BIT: 0x4000,
    CONSTANT_COLOR: 0x8001,
    ONE_MINUS_CONSTANT_COLOR: 0x8002,
    CONSTANT_ALPHA: 0x8003,
    ONE_MINUS_CONSTANT_ALPHA: 0x8004,
    BLEND_COLOR: 0x8005,
    FUNC_ADD: 0x8006,
    BLEND_EQUATION: 0x8009,
    BLEND_EQUATION_RGB: 0x8009,
    FUNC_SUBTRACT: 0x800A,
    FUNC_REVERSE_SUBTRACT: 0x800B,
    UNSIGNED_SHORT_4_4_4_4: 0x8033,
    UNSIGNED_SHORT_5_5_5_1: 0x8034,
    POLYGON_OFFSET_FILL: 0x8037,
    POLYGON_OFFSET_FACTOR: 0x8038,
    RGB8: 0x8051,
    RGBA4: 0x8056,
    RGB5_A1: 0x8057,
    RGBA8: 0x8058,
    TEXTURE_BINDING_2D: 0x8069,
    SAMPLE_ALPHA_TO_COVERAGE: 0x809E,
    SAMPLE_COVERAGE: 0x80A0,
    SAMPLE_BUFFERS: 0x80A8,
    SAMPLES: 0x80A9,
    SAMPLE_COVERAGE_VALUE: 0x80AA,
    SAMPLE_COVERAGE_INVERT: 0x80AB,
    BLEND_DST_RGB: 0x80C8,
    BLEND_SRC_RGB: 0x80C9,
    BLEND_DST_ALPHA: 0x80CA,
    BLEND_SRC_ALPHA: 0x80CB,
    CLAMP_TO_EDGE: 0x812F,
    GENERATE_MIPMAP_HINT: 0x8192,
    DEPTH_COMPONENT16: 0x81A5,
    DEPTH_STENCIL_ATTACHMENT: 0x821A,
    UNSIGNED_SHORT_5_6_5: 0x8363,
    MIRRORED_REPEAT: 0x8370,
    ALIASED_POINT_SIZE_RANGE: 0x846D,
    ALIASED_LINE_WIDTH_RANGE: 0x846E,
    TEXTURE0: 0x84C0,
    TEXTURE1: 0x84C1,
    TEXTURE2: 0x84C2,
    TEXTURE3: 0x84C3,
    TEXTURE4: 0x84C4,
    TEXTURE5: 0x84C5,
    TEXTURE6: 0x84C6,
    TEXTURE7: 0x84C7,
    TEXTURE8: 0x84C8,
    TEXTURE9: 0x84C9,
    TEXTURE10: 0x84CA,
    TEXTURE11: 0x84CB,
    TEXTURE12: 0x84CC,
    TEXTURE13: 0x84CD,
    TEXTURE14: 0x84CE,
    TEXTURE15: 0x84CF,
    TEXTURE16: 0x84D0,
    TEXTURE17: 0x84D1,
    TEXTURE18: 0x84D2,
    TEXTURE19: 0x84D3,
    TEXTURE20: 0x84D4,
    TEXTURE21: 0x84D5,
    TEXTURE22: 0x84D6,
    TEXTURE23: 0x84D7,
    TEXTURE24: 0x84D8,
    TEXTURE25: 0x84D9,
    TEXTURE26: 0x84DA,
    TEXTURE27: 0x84DB,
    TEXTURE28: 0x84DC,
    TEXTURE29: 0x84DD,
    TEXTURE30: 0x84DE,
    TEXTURE31: 0x84DF,
    ACTIVE_TEXTURE: 0x84E0,
    MAX_RENDERBUFFER_SIZE: 0x84E8,
    DEPTH_STENCIL: 0x84F9,
    INCR_WRAP: 0x8507,
    DECR_WRAP: 0x8508,
    TEXTURE_CUBE_MAP: 0x8513,
    TEXTURE_BINDING_CUBE_MAP: 0x8514,
    TEXTURE_CUBE_MAP_POSITIVE_X: 0x8515,
    TEXTURE_CUBE_MAP_NEGATIVE_X: 0x8516,
    TEXTURE_CUBE_MAP_POSITIVE_Y: 0x8517,
    TEXTURE_CUBE_MAP_NEGATIVE_Y: 0x8518,
    TEXTURE_CUBE_MAP_POSITIVE_Z: 0x8519,
    TEXTURE_CUBE_MAP_NEGATIVE_Z: 0x851A,
    MAX_CUBE_MAP_TEXTURE_SIZE: 0x851C,
    VERTEX_ATTRIB_ARRAY_ENABLED: 0x8622,
    VERTEX_ATTRIB_ARRAY_SIZE: 0x8623,
    VERTEX_ATTRIB_ARRAY_STRIDE: 0x8624,
    VERTEX_ATTRIB_ARRAY_TYPE: 0x8625,
    CURRENT_VERTEX_ATTRIB: 0x8626,
    VERTEX_ATTRIB_ARRAY_POINTER: 0x8645,
    COMPRESSED_TEXTURE_FORMATS: 0x86A3,
    BUFFER_SIZE: 0x8764,
    BUFFER_USAGE: 0x8765,
    STENCIL_BACK_FUNC: 0x8800,
    STENCIL_BACK_FAIL: 0x8801,
    STENCIL_BACK_PASS_DEPTH_FAIL: 0x8802,
    STENCIL_BACK_PASS_DEPTH_PASS: 0x8803,
    BLEND_EQUATION_ALPHA: 0x883D,
    MAX_VERTEX_ATTRIBS: 0x8869,
    VERTEX_ATTRIB_ARRAY_NORMALIZED: 0x886A,
    MAX_TEXTURE_IMAGE_UNITS: 0x8872,
    ARRAY_BUFFER: 0x8892,
    ELEMENT_ARRAY_BUFFER: 0x8893,
    ARRAY_BUFFER_BINDING: 0x8894,
    ELEMENT_ARRAY_BUFFER_BINDING: 0x8895,
    VERTEX_ATTRIB_ARRAY_BUFFER_BINDING: 0x889F,
    STREAM_DRAW: 0x88E0,
    STATIC_DRAW: 0x88E4,
    DYNAMIC_DRAW: 0x88E8,
    FRAGMENT_SHADER: 0x8B30,
    VERTEX_SHADER: 0x8B31,
    MAX_VERTEX_TEXTURE_IMAGE_UNITS: 0x8B4C,
    MAX_COMBINED_TEXTURE_IMAGE_UNITS: 0x8B4D,
    SHADER_TYPE: 0x8B4F,
    FLOAT_VEC2: 0x8B50,
    FLOAT_VEC3: 0x8B51,
    FLOAT_VEC4: 0x8B52,
    INT_VEC2: 0x8B53,
    INT_VEC3: 0x8B54,
    INT_VEC4: 0x8B55,
    BOOL: 0x8B56,
    BOOL_VEC2: 0x8B57,
    BOOL_VEC3: 0x8B58,
    BOOL_VEC4: 0x8B59,
    FLOAT_MAT2: 0x8B5A,
    FLOAT_MAT3: 0x8B5B,
    FLOAT_MAT4: 0x8B5C,
    SAMPLER_2D: 0x8B5E,
    SAMPLER_CUBE: 0x8B60,
    DELETE_STATUS: 0x8B80,
    COMPILE_STATUS: 0x8B81,
    LINK_STATUS: 0x8B82,
    VALIDATE_STATUS: 0x8B83,
    ATTACHED_SHADERS: 0x8B85,
    ACTIVE_UNIFORMS: 0x8B86,
    ACTIVE_ATTRIBUTES: 0x8B89,
    SHADING_LANGUAGE_VERSION: 0x8B8C,
    CURRENT_PROGRAM: 0x8B8D,
    IMPLEMENTATION_COLOR_READ_TYPE: 0x8B9A,
    IMPLEMENTATION_COLOR_READ_FORMAT: 0x8B9B,
    STENCIL_BACK_REF: 0x8CA3,
    STENCIL_BACK_VALUE_MASK: 0x8CA4,
    STENCIL_BACK_WRITEMASK: 0x8CA5,
    FRAMEBUFFER_BINDING: 0x8CA6,
    RENDERBUFFER_BINDING: 0x8CA7,
    FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE: 0x8CD0,
    FRAMEBUFFER_ATTACHMENT_OBJECT_NAME: 0x8CD1,
    FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL: 0x8CD2,
    FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE: 0x8CD3,
    FRAMEBUFFER_COMPLETE: 0x8CD5,
    FRAMEBUFFER_INCOMPLETE_ATTACHMENT: 0x8CD6,
    FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: 0x8CD7,
    FRAMEBUFFER_INCOMPLETE_DIMENSIONS: 0x8CD9,
    FRAMEBUFFER_UNSUPPORTED: 0x8CDD,
    COLOR_ATTACHMENT0: 0x8CE0,
    DEPTH_ATTACHMENT: 0x8D00,
    STENCIL_ATTACHMENT: 0x8D20,
    FRAMEBUFFER: 0x8D40,
    RENDERBUFFER: 0x8D41,
    RENDERBUFFER_WIDTH: 0x8D42,
    RENDERBUFFER_HEIGHT: 0x8D43,
    RENDERBUFFER_INTERNAL_FORMAT: 0x8D44,
    STENCIL_INDEX8: 0x8D48,
    RENDERBUFFER_RED_SIZE: 0x8D50,
    RENDERBUFFER_GREEN_SIZE: 0x8D51,
    RENDERBUFFER_BLUE_SIZE: 0x8D52,
    RENDERBUFFER_ALPHA_SIZE: 0x8D53,
    RENDERBUFFER_DEPTH_SIZE: 0x8D54,
    RENDERBUFFER_STENCIL_SIZE: 0x8D55,
    RGB565: 0x8D62,
    LOW_FLOAT: 0x8DF0,
    MEDIUM_FLOAT: 0x8DF1,
    HIGH_FLOAT: 0x8DF2,
    LOW_INT: 0x8DF3,
    MEDIUM_INT: 0x8DF4,
    HIGH_INT: 0x8DF5,
    MAX_VERTEX_UNIFORM_VECTORS: 0x8DFB,
    MAX_VARYING_VECTORS: 0x8DFC,
    MAX_FRAGMENT_UNIFORM_VECTORS: 0x8DFD,
    UNPACK_FLIP_Y_WEBGL: 0x9240,
    UNPACK_PREMULTIPLY_ALPHA_WEBGL: 0x9241,
    CONTEXT_LOST_WEBGL: 0x9242,
    UNPACK_COLORSPACE_CONVERSION_WEBGL: 0x9243,
    BROWSER_DEFAULT_WEBGL: 0x9244
    };

    function WebGLUniformLocation(value) { this._value = value; }
    function WebGLRenderingContext() {}
    global.WebGLUniformLocation = global.WebGLUniformLocation || WebGLUniformLocation;
    global.WebGLRenderingContext = global.WebGLRenderingContext || WebGLRenderingContext;

    function typeError(name, text) {
        return new TypeError("Failed to execute '" + name + "' on 'WebGLRenderingContext': " + text);
    }

    function needArguments(name, args, count) {
        if (args.length < count) {
            throw typeError(name, count + ' arguments required, but only ' + args.length + ' present.');
        }
    }

    function locationValue(name, location) {
        if (location === null || location === undefined) return null;
        if (!(location instanceof WebGLUniformLocation)) {
            throw typeError(name, "parameter 1 is not of type 'WebGLUniformLocation'.");
        }
        return location._value;
    }

    function isView(value) { return ArrayBuffer.isView(value); }

    // The arguments WebGL requires of the functions the wrapper passes straight through.
    var REQUIRED = {
        activeTexture: 1, attachShader: 2, bindAttribLocation: 3, bindBuffer: 2, bindFramebuffer: 2,
        bindRenderbuffer: 2, bindTexture: 2, blendColor: 4, blendEquation: 1, blendEquationSeparate: 2,
        blendFunc: 2, blendFuncSeparate: 4, bufferData: 3, bufferSubData: 3, checkFramebufferStatus: 1,
        clear: 1, clearColor: 4, clearDepth: 1, clearStencil: 1, colorMask: 4, compileShader: 1,
        copyTexImage2D: 8, copyTexSubImage2D: 8, createShader: 1, cullFace: 1, depthFunc: 1, depthMask: 1,
        depthRange: 2, detachShader: 2, disable: 1, disableVertexAttribArray: 1, drawArrays: 3,
        drawElements: 4, enable: 1, enableVertexAttribArray: 1, framebufferRenderbuffer: 4,
        framebufferTexture2D: 5, frontFace: 1, generateMipmap: 1, getActiveAttrib: 2, getActiveUniform: 2,
        getAttachedShaders: 1, getAttribLocation: 2, getBufferParameter: 2, getParameter: 1,
        getProgramInfoLog: 1, getProgramParameter: 2, getShaderInfoLog: 1, getShaderParameter: 2,
        getShaderPrecisionFormat: 2, getShaderSource: 1, getTexParameter: 2, getUniformLocation: 2,
        getVertexAttrib: 2, getVertexAttribOffset: 2, hint: 2, isEnabled: 1, lineWidth: 1, linkProgram: 1,
        pixelStorei: 2, polygonOffset: 2, readPixels: 7, renderbufferStorage: 4, sampleCoverage: 2,
        scissor: 4, shaderSource: 2, stencilFunc: 3, stencilFuncSeparate: 4, stencilMask: 1,
        stencilMaskSeparate: 2, stencilOp: 3, stencilOpSeparate: 4, texParameterf: 3, texParameteri: 3,
        useProgram: 1, validateProgram: 1, vertexAttrib1f: 2, vertexAttrib1fv: 2, vertexAttrib2f: 3,
        vertexAttrib2fv: 2, vertexAttrib3f: 4, vertexAttrib3fv: 2, vertexAttrib4f: 5, vertexAttrib4fv: 2,
        vertexAttribPointer: 6, viewport: 4
    };

    // canvas: {width, height}, the drawing buffer's size.
    global.createWebGLContext = function (native, canvas) {
        var gl = Object.create(WebGLRenderingContext.prototype);
        var unpackAlignment = 4;
        Object.keys(CONSTANTS).forEach(function (name) { gl[name] = CONSTANTS[name]; });

        Object.keys(REQUIRED).forEach(function (name) {
            var fn = native[name];
            if (typeof fn !== 'function') return;
            var required = REQUIRED[name];
            gl[name] = function () {
                needArguments(name, arguments, required);
                return fn.apply(native, arguments);
            };
        });
        ['createBuffer', 'createFramebuffer', 'createProgram', 'createRenderbuffer', 'createTexture',
         'deleteBuffer', 'deleteFramebuffer', 'deleteProgram', 'deleteRenderbuffer', 'deleteShader',
         'deleteTexture', 'finish', 'flush', 'getError', 'getSupportedExtensions', 'isBuffer',
         'isFramebuffer', 'isProgram', 'isRenderbuffer', 'isShader', 'isTexture',
         'getFramebufferAttachmentParameter', 'getRenderbufferParameter'].forEach(function (name) {
            if (typeof native[name] === 'function') gl[name] = native[name].bind(native);
        });

        gl.pixelStorei = function (pname, value) {
            needArguments('pixelStorei', arguments, 2);
            if (pname === CONSTANTS.UNPACK_ALIGNMENT && (value === 1 || value === 2 || value === 4 || value === 8)) {
                unpackAlignment = value;
            }
            native.pixelStorei(pname, value);
        };

        // WebGL's (target, level, internalformat, width, height, border, format, type, pixels);
        // the DOM-source overload (six arguments) has no DOM here.
        gl.texImage2D = function (target, level, internalformat, width, height, border, format, type, pixels) {
            if (arguments.length === 6) throw typeError('texImage2D', 'image sources are not supported.');
            needArguments('texImage2D', arguments, 9);
            if (pixels !== null && pixels !== undefined && !isView(pixels)) {
                throw typeError('texImage2D', "parameter 9 is not of type 'ArrayBufferView'.");
            }
            native.texImage2D(target, level, internalformat, width, height, border, format, type,
                              pixels === undefined ? null : pixels, unpackAlignment);
        };
        gl.texSubImage2D = function (target, level, xoffset, yoffset, width, height, format, type, pixels) {
            if (arguments.length === 7) throw typeError('texSubImage2D', 'image sources are not supported.');
            needArguments('texSubImage2D', arguments, 9);
            if (!isView(pixels)) throw typeError('texSubImage2D', "parameter 9 is not of type 'ArrayBufferView'.");
            native.texSubImage2D(target, level, xoffset, yoffset, width, height, format, type, pixels,
                                 unpackAlignment);
        };
        gl.compressedTexImage2D = function () {
            needArguments('compressedTexImage2D', arguments, 7);
            return native.compressedTexImage2D.apply(native, arguments);
        };
        gl.compressedTexSubImage2D = function () {
            needArguments('compressedTexSubImage2D', arguments, 8);
            return native.compressedTexSubImage2D.apply(native, arguments);
        };

        gl.getUniformLocation = function (program, name) {
            needArguments('getUniformLocation', arguments, 2);
            var value = native.getUniformLocation(program, name);
            return typeof value === 'number' && value >= 0 ? new WebGLUniformLocation(value) : null;
        };
        gl.getUniform = function (program, location) {
            needArguments('getUniform', arguments, 2);
            return native.getUniform(program, locationValue('getUniform', location));
        };
        // A null location is ignored, as WebGL ignores it.
        ['1f', '2f', '3f', '4f', '1i', '2i', '3i', '4i', '1fv', '2fv', '3fv', '4fv', '1iv', '2iv', '3iv', '4iv']
            .forEach(function (kind) {
                var name = 'uniform' + kind;
                var fn = native[name];
                var required = kind.indexOf('v') >= 0 ? 2 : 1 + Number(kind[0]);
                gl[name] = function () {
                    needArguments(name, arguments, required);
                    var value = locationValue(name, arguments[0]);
                    if (value === null) return;
                    var args = Array.prototype.slice.call(arguments);
                    args[0] = value;
                    fn.apply(native, args);
                };
            });
        ['2', '3', '4'].forEach(function (n) {
            var name = 'uniformMatrix' + n + 'fv';
            var fn = native[name];
            gl[name] = function (location, transpose, values) {
                needArguments(name, arguments, 3);
                var value = locationValue(name, location);
                if (value === null) return;
                fn.call(native, value, transpose, values);
            };
        });

        gl.canvas = canvas;
        gl.drawingBufferWidth = canvas.width;
        gl.drawingBufferHeight = canvas.height;
        gl.getContextAttributes = function () {
            return { alpha: true, depth: true, stencil: true, antialias: false, premultipliedAlpha: true,
                     preserveDrawingBuffer: true, failIfMajorPerformanceCaveat: false };
        };
        gl.isContextLost = function () { return false; };
        // No extension objects: a library falls back to WebGL 1 itself.
        gl.getExtension = function () { return null; };
        gl.getParameter = function (pname) {
            needArguments('getParameter', arguments, 1);
            return native.getParameter(pname);
        };
        // The engine draws with its own state (back faces culled); a new WebGL context starts
        // from WebGL's defaults.
        native.disable(CONSTANTS.CULL_FACE);
        native.disable(CONSTANTS.DEPTH_TEST);
        native.disable(CONSTANTS.BLEND);
        native.disable(CONSTANTS.STENCIL_TEST);
        native.disable(CONSTANTS.SCISSOR_TEST);
        native.depthFunc(CONSTANTS.LESS);
        native.depthMask(true);
        native.frontFace(CONSTANTS.CCW);
        native.colorMask(true, true, true, true);
        native.blendFunc(CONSTANTS.ONE, CONSTANTS.ZERO);
        native.blendEquation(CONSTANTS.FUNC_ADD);
        native.clearColor(0, 0, 0, 0);
        native.clearDepth(1);
        native.activeTexture(CONSTANTS.TEXTURE0);
        native.pixelStorei(CONSTANTS.UNPACK_ALIGNMENT, 4);
        native.bindFramebuffer(CONSTANTS.FRAMEBUFFER, null);
        native.viewport(0, 0, canvas.width, canvas.height);
        return gl;
    };
})(this);
