// The page's end of the bridge. Runs before the page's own scripts, in the same function scope as
// qwebchannel.js. Whatever the library sends is data handed to page functions, never evaluated.

var Kind = { Result: 0, Callback: 1, RawCallback: 2, Published: 3 };
var namePattern = /^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$/;
// Functions that would turn a text into code, and the paths that lead to them.
var refusedParts = ['eval', 'Function', 'constructor', '__proto__', 'prototype', 'setTimeout', 'setInterval',
                    'execScript'];

var bridge = null;
var queuedCalls = [];
var pending = new Map();
var nextId = 1;

function parsePayload(text) {
    try {
        return JSON.parse(text);
    } catch (e) {
        return text;
    }
}

// The function a dotted name stands for on window, with the object it belongs to; null when the
// name is not a plain dotted identifier or leads to no function.
function lookup(name) {
    if (typeof name !== 'string' || name.length > 256 || !namePattern.test(name))
        return null;
    var parts = name.split('.');
    var owner = null;
    var target = window;
    for (var i = 0; i < parts.length; ++i) {
        if (refusedParts.indexOf(parts[i]) >= 0 || target === null || target === undefined)
            return null;
        owner = target;
        target = target[parts[i]];
    }
    return typeof target === 'function' ? { owner: owner, fn: target } : null;
}

function deliver(name, value) {
    var found = lookup(name);
    if (!found) {
        console.warn('pivra: no page function ' + String(name).slice(0, 64));
        return;
    }
    try {
        found.fn.call(found.owner, value);
    } catch (e) {
        console.error('pivra: page function ' + name + ' failed: ' + e);
    }
}

function onMessage(kind, callId, name, payload) {
    payload = String(payload);
    switch (kind) {
    case Kind.Result:
        var resolve = pending.get(callId);
        if (resolve) {
            pending.delete(callId);
            resolve(parsePayload(payload));
        }
        break;
    case Kind.Callback:
        deliver(name, parsePayload(payload));
        break;
    case Kind.RawCallback:
        deliver(name, payload);
        break;
    case Kind.Published:
        if (name)
            deliver(name, parsePayload(payload));
        break;
    }
}

function call(method, params, callback) {
    return new Promise(function (resolve) {
        var message = { method: String(method), params: params === undefined ? {} : params, id: nextId++ };
        if (callback)
            message.callback = String(callback);
        var text = JSON.stringify(message);  // throws, and so rejects, on what JSON cannot carry
        pending.set(message.id, resolve);
        if (bridge)
            bridge.post(text);
        else
            queuedCalls.push(text);
    });
}

function connect(attempt) {
    if (!(window.qt && window.qt.webChannelTransport)) {
        // The transport may appear a moment after the document is created.
        if (attempt < 3000)
            setTimeout(function () { connect(attempt + 1); }, 10);
        else
            console.error('pivra: no web channel transport');
        return;
    }
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
        var object = channel.objects.pivraBridge;
        if (!object) {
            console.error('pivra: bridge object missing');
            return;
        }
        object.message.connect(onMessage);
        bridge = object;
        object.ready();
        while (queuedCalls.length)
            object.post(queuedCalls.shift());
    });
}

Object.defineProperty(window, 'pivra', {
    value: Object.freeze({ call: call }),
    writable: false,
    configurable: false,
    enumerable: false
});
connect(0);
