// The scenes both sides draw with twgl.js through a WebGL context, each read back whole.
// Only twgl's documented API is used; nothing here knows which side it runs on.
(function (global) {
    'use strict';

    function hex(bytes) {
        var digits = '0123456789abcdef';
        var out = [];
        for (var i = 0; i < bytes.length; ++i) out.push(digits[bytes[i] >> 4] + digits[bytes[i] & 15]);
        return out.join('');
    }

    function readBack(gl) {
        var pixels = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
        gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        return pixels;
    }

    // twgl's introductory example: a full-screen quad shaded from gl_FragCoord, at a fixed time.
    function gradient(gl, twgl) {
        var programInfo = twgl.createProgramInfo(gl, [
            'attribute vec4 position; void main() { gl_Position = position; }',
            'precision mediump float; uniform vec2 resolution; uniform float time;' +
            ' void main() { vec2 uv = gl_FragCoord.xy / resolution;' +
            ' gl_FragColor = vec4(uv, fract(time), 1.0); }'
        ]);
        var bufferInfo = twgl.createBufferInfoFromArrays(gl, {
            position: [-1, -1, 0, 1, -1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0]
        });
        gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
        gl.useProgram(programInfo.program);
        twgl.setBuffersAndAttributes(gl, programInfo, bufferInfo);
        twgl.setUniforms(programInfo, { time: 1.25, resolution: [gl.drawingBufferWidth, gl.drawingBufferHeight] });
        twgl.drawBufferInfo(gl, bufferInfo);
    }

    // An indexed, textured and lit cube from twgl's primitives, depth-tested with back faces culled.
    function cube(gl, twgl) {
        var m4 = twgl.m4;
        var programInfo = twgl.createProgramInfo(gl, [
            'uniform mat4 u_worldViewProjection; uniform mat4 u_world; attribute vec4 position;' +
            ' attribute vec3 normal; attribute vec2 texcoord; varying vec3 v_normal; varying vec2 v_texcoord;' +
            ' void main() { v_texcoord = texcoord; v_normal = (u_world * vec4(normal, 0)).xyz;' +
            ' gl_Position = u_worldViewProjection * position; }',
            'precision mediump float; varying vec3 v_normal; varying vec2 v_texcoord; uniform sampler2D u_diffuse;' +
            ' uniform vec3 u_lightDirection; void main() { vec4 colour = texture2D(u_diffuse, v_texcoord);' +
            ' float light = dot(normalize(v_normal), u_lightDirection) * 0.5 + 0.5;' +
            ' gl_FragColor = vec4(colour.rgb * light, 1.0); }'
        ]);
        var bufferInfo = twgl.primitives.createCubeBufferInfo(gl, 1.5);
        var texture = twgl.createTexture(gl, {
            min: gl.NEAREST, mag: gl.NEAREST, width: 2, height: 2,
            src: [255, 64, 64, 255, 64, 255, 64, 255, 64, 64, 255, 255, 255, 255, 64, 255]
        });
        var projection = m4.perspective(60 * Math.PI / 180, gl.drawingBufferWidth / gl.drawingBufferHeight, 0.5, 10);
        var view = m4.inverse(m4.lookAt([1.5, 2, 3], [0, 0, 0], [0, 1, 0]));
        var world = m4.rotationY(0.6);
        gl.enable(gl.DEPTH_TEST);
        gl.enable(gl.CULL_FACE);
        gl.clearColor(0.1, 0.1, 0.1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
        gl.useProgram(programInfo.program);
        twgl.setBuffersAndAttributes(gl, programInfo, bufferInfo);
        twgl.setUniforms(programInfo, {
            u_diffuse: texture,
            u_world: world,
            u_worldViewProjection: m4.multiply(m4.multiply(projection, view), world),
            u_lightDirection: twgl.v3.normalize([1, 2, 3])
        });
        twgl.drawBufferInfo(gl, bufferInfo);
        gl.disable(gl.DEPTH_TEST);
        gl.disable(gl.CULL_FACE);
    }

    // Two overlapping triangles of byte colours, alpha-blended over a cleared background.
    function blended(gl, twgl) {
        var programInfo = twgl.createProgramInfo(gl, [
            'attribute vec2 position; attribute vec4 color; varying vec4 v_color;' +
            ' void main() { v_color = color; gl_Position = vec4(position, 0.0, 1.0); }',
            'precision mediump float; varying vec4 v_color; void main() { gl_FragColor = v_color; }'
        ]);
        var bufferInfo = twgl.createBufferInfoFromArrays(gl, {
            position: { numComponents: 2, data: [-0.9, -0.9, 0.6, -0.7, -0.2, 0.8, 0.9, 0.9, -0.6, 0.7, 0.2, -0.8] },
            color: { numComponents: 4, data: new Uint8Array([255, 0, 0, 200, 255, 128, 0, 200, 255, 0, 128, 200,
                                                              0, 0, 255, 128, 0, 255, 255, 128, 0, 128, 255, 128]) }
        });
        gl.clearColor(0.2, 0.3, 0.4, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
        gl.useProgram(programInfo.program);
        twgl.setBuffersAndAttributes(gl, programInfo, bufferInfo);
        twgl.drawBufferInfo(gl, bufferInfo);
        gl.disable(gl.BLEND);
    }

    var SCENES = { gradient: gradient, cube: cube, blended: blended };

    // One line per scene: "webgl-scene NAME ERROR HEX", or "webgl-scene NAME failed: MESSAGE".
    global.drawWebGLScenes = function (gl, twgl, print) {
        Object.keys(SCENES).forEach(function (name) {
            try {
                SCENES[name](gl, twgl);
                var error = gl.getError();
                print('webgl-scene ' + name + ' ' + error + ' ' + hex(readBack(gl)));
            } catch (e) {
                print('webgl-scene ' + name + ' failed: ' + (e && e.stack ? e.stack : e));
            }
        });
    };
})(this);
