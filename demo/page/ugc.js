// Steps of the demo scenario for the user's own resources, through the UGC handler the host
// registers as "pivra.ugc": a picture is uploaded (the host answers the file dialog with its demo
// picture when headless), inserted back, deleted, and a second upload is cancelled midway.
window.demoUgcSteps = function (kit) {
    'use strict';
    var call = kit.call;
    var expect = kit.expect;
    var waitForCallback = kit.waitForCallback;
    var uploaded = null;

    function upload() {
        var before = kit.received().filter(function (c) { return c.name === 'demo.onUgcUpload'; }).length;
        return call('pivra.ugc.uploadUgcResource', { resInfo: { resType: 'picture', appType: 'vym' } },
                    'demo.onUgcUpload').then(function () {
            return waitForCallback(function (c) {
                return c.name === 'demo.onUgcUpload' &&
                       kit.received().filter(function (d) { return d.name === 'demo.onUgcUpload'; }).indexOf(c) >= before;
            });
        }).then(function (answer) {
            expect(answer.errormsg === 'success' && answer.result.code === 0 && answer.result.taskId,
                   'answer ' + JSON.stringify(answer));
            return answer.result.taskId;
        });
    }

    function eventOf(name, taskId) {
        return function (c) {
            var value = c.value && c.value.result ? c.value.result : c.value;
            return c.name === name && value && value.taskId === taskId;
        };
    }

    return [
        ['a picture the user picks is uploaded to the cloud and the store', function () {
            return upload().then(function (taskId) {
                return waitForCallback(function (c) {
                    return (eventOf('onUploadUgcResourceSuccess', taskId)(c) ||
                            eventOf('onUploadUgcResourceError', taskId)(c));
                });
            }).then(function (event) {
                expect(event.data && event.data.cloudFileId && event.data.id, 'event ' + JSON.stringify(event));
                uploaded = event.data;
            });
        }],
        ['the uploaded picture is downloaded back and inserted', function () {
            expect(uploaded, 'nothing uploaded');
            return call('pivra.ugc.insertUgcResource', { resInfo: uploaded }).then(function (r) {
                expect(r.result && r.result.code === 0, 'answer ' + JSON.stringify(r));
                var taskId = r.result.taskId;
                return waitForCallback(function (c) {
                    return eventOf('onDownloadSuccess', taskId)(c) || eventOf('onDownloadError', taskId)(c);
                });
            }).then(function (event) {
                expect(event.result.errorCode === 0 && event.result.data.localFilePath, 'event ' + JSON.stringify(event));
            });
        }],
        ['deleting removes the store record and the cloud file', function () {
            expect(uploaded, 'nothing uploaded');
            return call('pivra.ugc.deleteUgcResource', { resInfo: uploaded }, 'demo.onUgcDeleted').then(function () {
                return waitForCallback(function (c) { return c.name === 'demo.onUgcDeleted'; });
            }).then(function (answer) {
                expect(answer.errormsg === 'success', 'answer ' + JSON.stringify(answer));
            });
        }],
        ['a second upload is cancelled midway and reports nothing more', function () {
            var taskId = null;
            return upload().then(function (id) {
                taskId = id;
                return waitForCallback(function (c) {
                    return eventOf('onUploadUgcResourceProgress', taskId)(c) && c.value.progress >= 50;
                });
            }).then(function () {
                return call('pivra.ugc.cancelUgcTask', { taskId: taskId });
            }).then(function (r) {
                expect(r.result && r.result.code === 0, 'answer ' + JSON.stringify(r));
                return new Promise(function (resolve) { setTimeout(resolve, 2500); });
            }).then(function () {
                var late = kit.received().filter(function (c) {
                    return eventOf('onUploadUgcResourceSuccess', taskId)(c) || eventOf('onUploadUgcResourceError', taskId)(c);
                });
                expect(late.length === 0, 'events after the cancel ' + JSON.stringify(late));
                return call('pivra.ugc.cancelUgcTask', { taskId: taskId });
            }).then(function (r) {
                expect(r.result && r.result.code === 8, 'second cancel ' + JSON.stringify(r));
            });
        }],
        ['the cloud space is read', function () {
            return call('pivra.ugc.getCloudSpaceInfo', {}, 'demo.onUgcSpace').then(function () {
                return waitForCallback(function (c) { return c.name === 'demo.onUgcSpace'; });
            }).then(function (answer) {
                expect(answer.result.total > 0 && answer.result.used >= 0, 'answer ' + JSON.stringify(answer));
            });
        }]
    ];
};
