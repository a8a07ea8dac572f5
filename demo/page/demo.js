// The demo store page: shows a few templates, calls the library through window.pivra and, with
// ?scenario=run, runs its scripted scenario and reports the outcome to the host.
(function () {
    'use strict';

    var stepTimeoutMs = 10000;
    var waiters = [];
    var received = [];

    function log(text, failed) {
        var list = document.getElementById('log');
        if (!list)
            return;
        var item = document.createElement('li');
        item.textContent = text;  // texts from the library are shown, never parsed as markup
        if (failed)
            item.className = 'failed';
        list.appendChild(item);
    }

    function call(method, params, callback) {
        return window.pivra.call(method, params, callback).then(function (answer) {
            log(method + ' -> ' + JSON.stringify(answer));
            return answer;
        });
    }

    // Page functions the library calls back by name.
    function onReceived(name) {
        return function (value) {
            log(name + ' <- ' + JSON.stringify(value));
            received.push({ name: name, value: value });
            waiters = waiters.filter(function (w) { return !w(); });
        };
    }
    window.demo = {
        onNotice: onReceived('demo.onNotice'),
        onLater: onReceived('demo.onLater'),
        onPush: onReceived('demo.onPush'),
        onHttp: onReceived('demo.onHttp'),
        onHttpText: onReceived('demo.onHttpText'),
        onUgcUpload: onReceived('demo.onUgcUpload'),
        onUgcDeleted: onReceived('demo.onUgcDeleted'),
        onUgcSpace: onReceived('demo.onUgcSpace')
    };
    // Events the library sends to fixed page functions.
    ['onDownloadProgress', 'onDownloadSuccess', 'onDownloadError', 'onUploadUgcResourceProgress',
     'onUploadUgcResourceSuccess', 'onUploadUgcResourceError'].forEach(function (name) {
        window[name] = onReceived(name);
    });

    // Resolves once predicate holds for the callbacks received so far.
    function waitForCallback(predicate) {
        return new Promise(function (resolve, reject) {
            var check = function () {
                var found = received.filter(predicate);
                if (found.length)
                    resolve(found[0].value);
                return found.length > 0;
            };
            if (check())
                return;
            waiters.push(check);
            setTimeout(function () { reject(new Error('no callback within ' + stepTimeoutMs + ' ms')); }, stepTimeoutMs);
        });
    }

    function expect(condition, text) {
        if (!condition)
            throw new Error(text);
    }

    var steps = [
        ['getAppInfo answers with the host name and the stand-in server', function () {
            return call('getAppInfo', {}).then(function (r) {
                expect(r.callstatus === 'ok', 'callstatus ' + r.callstatus);
                expect(r.name === 'pivra demo', 'name ' + r.name);
                expect(r.serverUrl === location.origin, 'serverUrl ' + r.serverUrl);
            });
        }],
        ['echo returns its arguments', function () {
            return call('echo', { text: 'hello', list: [1, 2] }).then(function (r) {
                expect(r.echo && r.echo.text === 'hello' && r.echo.list[1] === 2, 'echo ' + JSON.stringify(r));
            });
        }],
        ['markup in an answer stays a string', function () {
            return call('echo', { text: '</script><b>x' }).then(function (r) {
                expect(r.echo.text === '</script><b>x', 'echo ' + JSON.stringify(r));
            });
        }],
        ['pushNotice calls back with JSON and with the raw text', function () {
            return call('pushNotice', { callback: 'demo.onNotice', text: 'welcome' }).then(function (r) {
                expect(r.queued === true, 'queued ' + JSON.stringify(r));
                return Promise.all([
                    waitForCallback(function (c) { return c.value && c.value.notice === 'welcome'; }),
                    waitForCallback(function (c) { return c.value === 'welcome'; })
                ]);
            });
        }],
        ['later answers now and publishes to the callback afterwards', function () {
            return call('later', { tag: 7 }, 'demo.onLater').then(function (r) {
                expect(r.pending === true, 'pending ' + JSON.stringify(r));
                return waitForCallback(function (c) {
                    return c.name === 'demo.onLater' && c.value.later === true && c.value.echo.tag === 7;
                });
            });
        }],
        ['an unknown method is answered with an error', function () {
            return call('noSuchMethod', {}).then(function (r) {
                expect(r.callstatus === 'error' && /method not found/.test(r.errormsg), 'answer ' + JSON.stringify(r));
            });
        }],
        ['notifications wait for the push function, in order', function () {
            return call('queueNotice', { action: 'first', data: '{"n":1}' }).then(function () {
                return call('queueNotice', { action: 'second', data: '{"n":2}' });
            }).then(function () {
                expect(!received.some(function (c) { return c.name === 'demo.onPush'; }), 'pushed before registration');
                return call('registPushUIEventHandler', { handler: 'demo.onPush' });
            }).then(function () {
                return call('queueNotice', { action: 'third', data: 'no json' });
            }).then(function () {
                var pushes = received.filter(function (c) { return c.name === 'demo.onPush'; });
                var actions = pushes.map(function (c) { return c.value.action; }).join(',');
                expect(actions === 'first,second,third', 'actions ' + actions);
                expect(pushes[1].value.params.n === 2, 'params ' + JSON.stringify(pushes[1].value));
                expect(JSON.stringify(pushes[2].value.params) === '{}', 'params ' + JSON.stringify(pushes[2].value));
            });
        }],
        ['getMatchParams is not supported', function () {
            return call('getMatchParams', {}).then(function (r) {
                expect(r.callstatus === 'error' && r.errormsg === 'not support.', 'answer ' + JSON.stringify(r));
            });
        }],
        ['a template resource downloads from the store and is applied', function () {
            var args = { resType: 'template', id: 'demo-1', resInfo: { download_key: 'k-1' } };
            return call('insertOnlineResource', args).then(function () {
                return waitForCallback(function (c) { return c.name === 'onDownloadSuccess' && c.value.id === 'demo-1'; });
            }).then(function () {
                var progress = received.filter(function (c) { return c.name === 'onDownloadProgress'; });
                expect(progress.length > 0 && progress[progress.length - 1].value.percent === 100,
                       'progress ' + JSON.stringify(progress.map(function (c) { return c.value.percent; })));
            });
        }],
        ['httpGet reaches the store with the page cookies and headers', function () {
            var args = {
                url: location.origin + '/http/echo?from=demo', callback: 'demo.onHttp', timeout: 5000,
                header: { 'X-Demo': 'yes' }, cookie: { demo_session: 'abc' }
            };
            return call('httpGet', args).then(function () {
                return waitForCallback(function (c) { return c.name === 'demo.onHttp'; });
            }).then(function (answer) {
                var r = answer.result;
                expect(r.error_code === '0', 'error_code ' + r.error_code);
                expect(r.data.method === 'GET' && r.data.query === 'from=demo', 'data ' + JSON.stringify(r.data));
                expect(r.data.headers['x-demo'] === 'yes', 'headers ' + JSON.stringify(r.data.headers));
                expect(r.data.cookies.demo_session === 'abc', 'cookies ' + JSON.stringify(r.data.cookies));
                expect(Number(r.network_end_time) >= Number(r.network_start_time), 'times');
            });
        }],
        ['httpPost of a text answer comes back as the text itself', function () {
            var args = {
                url: location.origin + '/http/echo', callback: 'demo.onHttpText', type: 'text', timeout: 5000,
                bRawData: true, data: 'plain body'
            };
            return call('httpPost', args).then(function () {
                return waitForCallback(function (c) { return c.name === 'demo.onHttpText'; });
            }).then(function (text) {
                expect(typeof text === 'string' && JSON.parse(text).body === 'plain body', 'text ' + text);
            });
        }],
        ['a callback name that is no dotted name is refused', function () {
            return call('pushNotice', { callback: 'alert(1)', text: 'x' }).then(function (r) {
                expect(r.callstatus === 'error', 'answer ' + JSON.stringify(r));
            });
        }]
    ];

    if (window.demoLiteSteps) {
        steps = steps.concat(window.demoLiteSteps({ call: call, expect: expect }));
    } else {
        steps.push(['the lite steps are loaded', function () { return Promise.reject(new Error('lite.js missing')); }]);
    }
    if (window.demoUgcSteps) {
        steps = steps.concat(window.demoUgcSteps({
            call: call, expect: expect, waitForCallback: waitForCallback,
            received: function () { return received.slice(); }
        }));
    } else {
        steps.push(['the UGC steps are loaded', function () { return Promise.reject(new Error('ugc.js missing')); }]);
    }

    function runScenario() {
        var failures = [];
        var outcome = document.getElementById('outcome');
        outcome.textContent = 'running...';
        outcome.className = '';
        return steps.reduce(function (previous, step) {
            return previous.then(function () {
                return step[1]().then(function () {
                    log('PASS ' + step[0]);
                }, function (error) {
                    failures.push(step[0] + ': ' + error.message);
                    log('FAIL ' + step[0] + ': ' + error.message, true);
                });
            });
        }, Promise.resolve()).then(function () {
            outcome.textContent = failures.length ? failures.length + ' of ' + steps.length + ' steps failed'
                                                  : 'all ' + steps.length + ' steps passed';
            outcome.className = failures.length ? 'failed' : 'ok';
            return call('scenarioDone', { ok: failures.length === 0, failures: failures });
        });
    }

    document.addEventListener('DOMContentLoaded', function () {
        call('getAppInfo', {}).then(function (r) {
            document.getElementById('app-info').textContent = r.name + ' ' + r.version + ' - server ' + r.serverUrl;
        });
        document.getElementById('run-scenario').onclick = runScenario;
        document.getElementById('call-echo').onclick = function () { call('echo', { text: 'hello' }); };
        document.getElementById('call-notice').onclick = function () {
            call('pushNotice', { callback: 'demo.onNotice', text: 'hello from the page' });
        };
        document.getElementById('call-later').onclick = function () { call('later', { tag: 1 }, 'demo.onLater'); };
        if (/[?&]scenario=run\b/.test(location.search))
            runScenario();
    });
})();
