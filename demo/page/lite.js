// Steps of the demo scenario for the lite API object's own methods and its three handlers. The
// host has the resource shop, the store app "storepages", the font file "PivraDemoFace.ttf", a skin
// handler, a spreadsheet document page, and trusts only this server's URLs.
window.demoLiteSteps = function (kit) {
    'use strict';
    var call = kit.call;
    var expect = kit.expect;

    function same(actual, expected, text) {
        expect(JSON.stringify(actual) === JSON.stringify(expected), text + ' ' + JSON.stringify(actual));
    }

    return [
        ['the resource shop is available', function () {
            return call('getPivraResourceShopInfo', {}).then(function (r) {
                same(r, { result: true, shop: true, taskpane: false }, 'answer');
            });
        }],
        ['fonts are looked up by plain name only', function () {
            var names = ['PivraDemoFace', 'pivrademoface', '../pivraFonts/PivraDemoFace', 'NoSuchFace'];
            return call('checkFontsExist', { fontNames: names }).then(function (r) {
                same(r, { '../pivraFonts/PivraDemoFace': false, NoSuchFace: false, PivraDemoFace: true,
                          pivrademoface: false }, 'answer');
                return call('checkFontsExist', {});
            }).then(function (r) {
                same(r, { callstatus: 'error', errormsg: 'input json invalid. no fontNames.' }, 'answer');
            });
        }],
        ['the skin comes from the skin handler', function () {
            return call('getSkinHintConfig', {}).then(function (r) {
                expect(r.callstatus === 'ok' && r.result.method === 'getSkinHintConfig' &&
                       typeof r.result.skinName === 'string', 'answer ' + JSON.stringify(r));
            });
        }],
        ['the resource shop opens, but not as a task pane', function () {
            return call('openPivraResourceShop', { entry: 'demo', forcePopupMode: '1' }).then(function (r) {
                same(r, { message: '', result: true }, 'answer');
                return call('openPivraResourceShop', { type: 'taskpane', entry: 'demo' });
            }).then(function (r) {
                same(r, { message: 'taskpane cannot use', result: false }, 'answer');
            });
        }],
        ['a store page can be opened as a popup', function () {
            return call('getPivraPageEnabled', { pluginName: 'kstorepages', appId: 'storepages' }).then(function (r) {
                expect(r.code === true && typeof r.result === 'string', 'answer ' + JSON.stringify(r));
                same(JSON.parse(r.result), { openmode: 'popup', ret: true }, 'result');
                return call('openPivraPage', { openmode: 'popup', appId: 'storepages', entry: 'home' });
            }).then(function (r) {
                same(r, { message: '', result: true }, 'answer');
                return call('openPivraPage', { openmode: 'sidebar', appId: 'storepages' });
            }).then(function (r) {
                same(r, { message: 'open mode is not supported', result: false }, 'unknown mode');
            });
        }],
        ['the pay window answers nothing', function () {
            var args = { url: location.origin + '/pay?csource=demo&position=card', bReport: true,
                         reportInfo: { vip_type: 'demo' } };
            return call('openPivraUnifyPayDlg', args).then(function (r) {
                expect(r === null || JSON.stringify(r) === '{}', 'answer ' + JSON.stringify(r));
            });
        }],
        ['the account methods answer for the signed-in user', function () {
            return call('checkUserLogin', {}).then(function (r) {
                same(r, { callstatus: 'ok', result: true }, 'checkUserLogin');
                return call('getUserInfoCookie', {});
            }).then(function (r) {
                same(r, { callstatus: 'ok', result: 'demo_sid=d1;demo_uid=demo-user' }, 'getUserInfoCookie');
                return call('getUserLoginInfo', {});
            }).then(function (r) {
                same(r, { callstatus: 'ok', result: { isLogin: true, userId: 'demo-user' } }, 'getUserLoginInfo');
            });
        }],
        ['a page opens in a window of its own', function () {
            return call('navigateOnNewWidget', { url: location.origin + '/demo/demo.css' }).then(function (r) {
                same(r, { callstatus: 'ok' }, 'web url');
                return call('navigateOnNewWidget', { url: 'javascript:void 0' });
            }).then(function (r) {
                same(r, { callstatus: 'error', errormsg: 'not an http(s) url' }, 'script url');
            });
        }],
        ['a message reaches the spreadsheet page only', function () {
            var data = { action: 'refresh', count: 2 };
            return call('notifyComponentMsg', { targetPage: 'calvo', data: data }).then(function (r) {
                same(r, { result: true }, 'calvo');
                return call('notifyComponentMsg', { targetPage: 'writer', data: data });
            }).then(function (r) {
                same(r, { result: false }, 'writer');
            });
        }],
        ['the resource handler keeps the split shop mode', function () {
            var args = { appId: 'demoapp', mode: 1 };
            return call('common.pivraresource.setOpenSplitResourceShopMode', args).then(function (r) {
                expect(r.callstatus === 'ok' && r.result === true, 'set ' + JSON.stringify(r));
                return call('common.pivraresource.getOpenSplitResourceShopMode', { appId: 'demoapp' });
            }).then(function (r) {
                expect(r.callstatus === 'ok' && r.result === 1, 'get ' + JSON.stringify(r));
            });
        }],
        ['the pivra util handler answers for plug-ins', function () {
            return call('pivra.util.getPluginFeatureList', { pluginName: 'nosuchplugin' }).then(function (r) {
                same(r, { callstatus: 'ok', featureList: '' }, 'unknown plug-in');
                return call('pivra.util.openVeskPluginPage', { type: 'pluginpage' });
            }).then(function (r) {
                same(r, { result: { callstatus: 'error', errormsg: 'plugin name can not be empty.' } }, 'no plug-in name');
            });
        }],
        ['the common util handler knows the store app', function () {
            return call('common.util.canOpenApp', { appId: 'storepages' }).then(function (r) {
                expect(r.result && r.result.status === 'true', 'answer ' + JSON.stringify(r));
                return call('common.util.canOpenApp', {});
            }).then(function (r) {
                same(r, { callstatus: 'error', errormsg: 'appId can not be empty.' }, 'no appId');
            });
        }]
    ];
};
