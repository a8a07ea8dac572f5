// The page's end of the bridge. Runs before the page's own scripts, in the same function scope as
// qwebchannel.js (and maxCallTextLength, the longest call text the library reads). Whatever the
// library sends is data handed to page functions, never evaluated.
// Calls made in one turn travel together in posts of a bounded size; each reply carries the
// answers of its post. Everything goes under this document's token: messages under another
// document's token are not for it.

var Kind = { Result: 0, Callback: 1, RawCallback: 2, Published: 3 };
var namePattern = /^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$/;
// Functions that would turn a text into code, and the paths that lead to them.
var refusedParts = ['eval', 'Function', 'constructor', '__proto__', 'prototype', 'setTimeout', 'setInterval',
                    'execScript'];

var bridge = null;
var channel = null;
// Posts not sent yet, in order: their calls as they go into the post ("id,text,id,text") and the
// length of their call texts. Once the channel is connected there is one at most.
var waiting = [];
// Taken before the page's scripts run, so that the page cannot stop its own calls by replacing it.
var schedule = window.queueMicrotask.bind(window);
var flushScheduled = false;
var postsInFlight = 0;  // posts whose reply has not come yet
var refusals = [];      // reported once the channel connects
var pending = new Map();
var nextId = 1;
var token = makeToken();

function makeToken() {
    var words = new Uint32Array(4);
    if (window.crypto && window.crypto.getRandomValues)
        window.crypto.getRandomValues(words);
    else
        for (var i = 0; i < words.length; ++i)
            words[i] = Math.floor(Math.random() * 4294967296);
    return Array.prototype.map.call(words, function (w) { return w.toString(16); }).join('-');
}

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

function onMessage(messageToken, kind, callId, name, payload) {
    if (messageToken !== token)
        return;
    payload = String(payload);
    switch (kind) {
    case Kind.Result:
        settle(callId, payload);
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

function settle(callId, payload) {
    var resolve = pending.get(callId);
    if (resolve) {
        pending.delete(callId);
        resolve(parsePayload(payload));
    }
}

function onAnswers(answers) {
    if (postsInFlight > 0)
        --postsInFlight;
    if (!Array.isArray(answers) || answers[0] !== token)
        return;
    for (var i = 1; i + 1 < answers.length; i += 2)
        settle(answers[i], answers[i + 1]);
}

// A call as it goes into a post: its id and its text as a JSON string. Qt's JSON reader takes a
// slow path for strings that hold escapes, and every quote of a call text would be one: a text
// without apostrophes and backslashes goes as it is, with apostrophes for its quotes (the host
// knows it by its start, "{'", which no JSON text has).
function postEntry(id, text) {
    if (text.indexOf("'") < 0 && text.indexOf('\\') < 0)
        return id + ",\"" + text.replace(/"/g, "'") + '"';
    return id + ',' + JSON.stringify(text);
}

// The invocation of the bridge's post slot, written here from entries ready for it: the channel
// would write every call text into it once more. Ids and replies go through the channel's own
// counter and callback table, as its exec() does.
function sendPost(entries) {
    if (channel.execId === Number.MAX_VALUE)
        channel.execId = Number.MIN_VALUE;
    var id = channel.execId++;
    channel.execCallbacks[id] = onAnswers;
    ++postsInFlight;
    channel.send('{"type":' + QWebChannelMessageTypes.invokeMethod + ',"object":"' + bridge.__id__
                 + '","method":"post","args":["' + token + '",[' + entries + ']],"id":' + id + '}');
}

// Posts carry about postLength characters of call texts each (one call at the least): the host
// works on one post while the page writes the next and reads earlier answers. Larger posts cost
// the engine more per character (its buffers for them are mapped afresh).
var postLength = 32 * 1024;

function sendWaiting() {
    for (var i = 0; i < waiting.length; ++i)
        sendPost(waiting[i].entries);
    waiting = [];
}

function flush() {
    flushScheduled = false;
    if (bridge)
        sendWaiting();
}

function queue(id, text) {
    var entry = postEntry(id, text);
    var last = waiting[waiting.length - 1];
    if (last && last.length + text.length <= postLength) {
        last.entries += ',' + entry;
        last.length += text.length;
        return;
    }
    // A post that is full goes at once, without waiting for the end of the turn.
    if (last && bridge)
        sendWaiting();
    waiting.push({ entries: entry, length: text.length });
}

function refuse(method, reason) {
    if (bridge)
        bridge.refused(token, method, reason);
    else if (refusals.length < 100)
        refusals.push([method, reason]);
}

function call(method, params, callback) {
    return new Promise(function (resolve, reject) {
        var message = { method: String(method), params: params === undefined ? {} : params, id: nextId++ };
        if (callback)
            message.callback = String(callback);
        var text = JSON.stringify(message);  // throws, and so rejects, on what JSON cannot carry
        if (text.length > maxCallTextLength) {
            var reason = 'call too large: ' + text.length + ' characters, at most ' + maxCallTextLength;
            refuse(message.method.slice(0, 64), reason);
            reject(new Error('pivra: ' + reason));
            return;
        }
        pending.set(message.id, resolve);
        queue(message.id, text);
        if (bridge && !flushScheduled) {
            // Nothing on its way: this call goes at once. Otherwise the calls of this turn wait
            // for its end and travel together.
            flushScheduled = true;
            if (postsInFlight === 0)
                flush();
            else
                schedule(flush);
        }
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
    var created = new QWebChannel(window.qt.webChannelTransport, function (connected) {
        var object = connected.objects.pivraBridge;
        if (!object) {
            console.error('pivra: bridge object missing');
            return;
        }
        object.message.connect(onMessage);
        object.ready(token);
        bridge = object;
        channel = connected;
        while (refusals.length) {
            var refusal = refusals.shift();
            object.refused(token, refusal[0], refusal[1]);
        }
        flush();
    });
    guardReplies(created);
}

// The host's end of the channel outlives documents: a reply to a call of the document shown
// before this one may arrive here. It is known by an id this document is not waiting for, or by
// answers under another token; either is left alone, so that it neither throws nor settles a call
// of this document. Ids start at a random point, so that the documents' ids seldom meet at all.
function isForeignAnswers(data) {
    return Array.isArray(data) && typeof data[0] === 'string' && data[0] !== token;
}

function guardReplies(created) {
    var words = new Uint32Array(1);
    if (window.crypto && window.crypto.getRandomValues)
        window.crypto.getRandomValues(words);
    else
        words[0] = Math.floor(Math.random() * 4294967296);
    // Above the id of the channel's own first message, and well within the exact integers.
    created.execId = 1 + words[0] * 1024;
    created.handleResponse = function (message) {
        if (!message || !Object.prototype.hasOwnProperty.call(message, 'id'))
            return;
        var callback = created.execCallbacks[message.id];
        if (typeof callback !== 'function' || isForeignAnswers(message.data))
            return;
        // A post's reply always carries this document's token first.
        if (callback === onAnswers && !(Array.isArray(message.data) && message.data[0] === token))
            return;
        delete created.execCallbacks[message.id];
        callback(message.data);
    };
}

// Not every navigation is reported to the host as a load: the document says when it is left (and
// when it comes back from the page cache).
window.addEventListener('pagehide', function () {
    if (bridge)
        bridge.gone(token);
});
window.addEventListener('pageshow', function (event) {
    if (bridge && event.persisted)
        bridge.ready(token);
});

Object.defineProperty(window, 'pivra', {
    value: Object.freeze({ call: call }),
    writable: false,
    configurable: false,
    enumerable: false
});
connect(0);
