// The sample's scene layer (scene.js beside it), for a game written in TypeScript: compile
// with the runtime's types/kite.d.ts. `require('src/scene.js')` gives SceneLayer.Exports.
// Types only: the layer's script makes the values.

declare namespace SceneLayer {
    /** Red, green, blue and alpha, 0 to 255 each. */
    type Colour = [number, number, number, number];
    interface Point {
        x: number;
        y: number;
    }
    /** A program the forward renderer compiles: its name, and its vertex and fragment sources. */
    interface Program {
        name: string;
        vert: string;
        frag: string;
    }

    /** A node: its state in the scene's node memory pool, mirrored by a native node proxy. */
    interface Node {
        readonly scene: Scene;
        readonly proxy: renderer.NodeProxy;
        readonly children: Node[];
        readonly parentNode: Node | null;
        /** What draws the node, once `setAssembler` gave it one. */
        readonly assembler?: renderer.AssemblerBase;
        /** A mask's clearing sprite. */
        readonly clearHandle?: renderer.SimpleSprite2D;
        setPosition(x: number, y: number): void;
        getPosition(): Point;
        /** Degrees about the z axis, anticlockwise. */
        setRotation(degrees: number): void;
        /** Both axes when `sy` is left out. */
        setScale(sx: number, sy?: number): void;
        /** 0 to 255. */
        setOpacity(opacity: number): void;
        /** Moves the child under this node (out of its old parent). */
        addChild(child: Node): void;
        /** flags: more bits of the node's flag word for the flow (a mask's post-render bit). */
        setAssembler(assembler: renderer.AssemblerBase, flags?: number): void;
        destroy(): void;
    }
    interface NodeConstructor {
        new (scene: Scene, name: string): Node;
    }

    /** A text label on a node, laid out by the runtime's label renderer. */
    interface Label {
        readonly node: Node;
        readonly renderer: jsb.LabelRenderer;
        /** The next `render` lays the new text out. */
        setText(text: string): void;
        render(): void;
    }

    /** A scene: the node pool, a camera over the screen and the render flow that draws it. */
    interface Scene {
        readonly device: gfx.Device | null;
        readonly width: number;
        readonly height: number;
        readonly root: Node;
        readonly pool: renderer.NodeMemPool;
        readonly forward: renderer.ForwardRenderer;
        readonly camera: renderer.Camera;
        readonly renderScene: renderer.Scene;
        readonly flow: renderer.RenderFlow;
        /** A node under `parent` (the root when left out). */
        createNode(name?: string, parent?: Node | null): Node;
        /** A quad sprite, `width` by `height` pixels, on a new node; plain colour without a texture. */
        createSprite(texture: gfx.Texture2D | null, width: number, height: number, parent?: Node | null,
                     colour?: Colour, name?: string): Node;
        /** A node whose children draw only inside its rectangle. */
        createMask(width: number, height: number, parent?: Node | null): Node;
        /** A label of the font file at `fontPath`, `fontSize` pixels high. */
        createLabel(text: string, fontPath: string, fontSize: number, colour: Colour, parent?: Node | null): Label;
        /** The effect every sprite of the texture shares, so that they batch. */
        spriteEffect(texture: gfx.Texture2D | null): renderer.EffectNative;
        labelEffect(): renderer.EffectVariant;
        /** The material of animation middleware (Spine, DragonBones). */
        middlewareEffect(): renderer.EffectVariant;
        /** Draws the frame; `dt` in seconds. */
        render(dt: number): void;
    }
    interface SceneConstructor {
        /** extraPrograms: programs beyond the scene's own (a Spine character's). */
        new (device: gfx.Device | null, width: number, height: number, extraPrograms?: Program[]): Scene;
    }

    interface Exports {
        Scene: SceneConstructor;
        Node: NodeConstructor;
        /** Nodes per typed-array run of the pool. */
        SLOTS_PER_UNIT: number;
    }
}

interface KiteModules {
    'src/scene.js': SceneLayer.Exports;
}
