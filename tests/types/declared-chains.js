// Prints the prototype chain of every class types/kite.d.ts declares, as the globals game
// prints the run-time ones: "chain PATH: BASE BASE ...", a base with no script name as
// "(NAME)" after its @scriptName. Usage: node declared-chains.js KITE_D_TS
'use strict';
const fs = require('fs');
const path = require('path');
const ts = require(path.join(__dirname, 'node_modules', 'typescript'));

const file = process.argv[2];
const source = ts.createSourceFile(file, fs.readFileSync(file, 'utf8'), ts.ScriptTarget.ES2020, true);
const classes = new Map();     // path -> the class's extends, or ''
const interfaces = new Map();  // path -> { base, scriptName }

function extendsOf(node) {
    for (const clause of node.heritageClauses || []) {
        if (clause.token === ts.SyntaxKind.ExtendsKeyword && clause.types.length > 0) {
            return clause.types[0].expression.getText(source);
        }
    }
    return '';
}

function scriptNameOf(node) {
    const tag = ts.getJSDocTags(node).find((each) => each.tagName.text === 'scriptName');
    return tag && typeof tag.comment === 'string' ? tag.comment.trim() : '';
}

function visit(node, prefix) {
    if (ts.isModuleDeclaration(node) && node.body) {
        const inner = prefix + node.name.text + '.';
        if (ts.isModuleBlock(node.body)) node.body.statements.forEach((each) => visit(each, inner));
        else visit(node.body, inner);
    } else if (ts.isClassDeclaration(node) && node.name) {
        classes.set(prefix + node.name.text, extendsOf(node));
    } else if (ts.isInterfaceDeclaration(node)) {
        interfaces.set(prefix + node.name.text, { base: extendsOf(node), scriptName: scriptNameOf(node) });
    }
}
source.statements.forEach((each) => visit(each, ''));

// The base of a link: a class's extends, or the interface merged into it.
function baseOf(link) {
    if (classes.has(link) && classes.get(link) !== '') return classes.get(link);
    return interfaces.has(link) ? interfaces.get(link).base : '';
}

for (const name of [...classes.keys()].sort()) {
    const chain = [];
    for (let link = baseOf(name); link !== '' && chain.length < 32; link = baseOf(link)) {
        const hidden = !classes.has(link) && interfaces.has(link) ? interfaces.get(link).scriptName : '';
        chain.push(hidden !== '' ? '(' + hidden + ')' : link);
    }
    console.log('chain ' + name + ':' + chain.map((link) => ' ' + link).join(''));
}
