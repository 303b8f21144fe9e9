// Before the game starts in the page: its arguments from the address (?scene=Shipin,
// ?probe=URL), the
// font the page ships, the save folder from IndexedDB, and one tab at a time on the save.
(function () {
  var params = new URLSearchParams(location.search);
  var args = [];
  if (params.get('scene')) args.push('--scene', params.get('scene'));
  if (params.get('probe')) args.push('--probe-url', params.get('probe'));  // the network check's page
  Module['arguments'] = args;
  var saveFolder = '/data/idleshooter';

  Module['preRun'] = (Module['preRun'] || []).concat([function () {
    ENV['XDG_DATA_HOME'] = '/data';
    ENV['XDG_CONFIG_HOME'] = '/config';
    ENV['XDG_STATE_HOME'] = '/state';

    addRunDependency('font');
    fetch('font.ttf').then(function (r) {
      if (!r.ok) throw new Error('font.ttf: ' + r.status);
      return r.arrayBuffer();
    }).then(function (b) {
      FS.writeFile('/font.ttf', new Uint8Array(b));
    }).catch(function (e) {
      console.error('idleshooter: the font did not load (' + e + '); the game draws without text');
    }).finally(function () { removeRunDependency('font'); });

    FS.mkdirTree(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency('save');
    FS.syncfs(true, function (err) {
      if (err) console.error('idleshooter: the browser storage could not be read: ' + err);
      Module['idleSaveFolder'] = saveFolder;
      removeRunDependency('save');
    });

    // A second tab on the same save would write over the first one's progress.
    if (navigator.locks && navigator.locks.request) {
      addRunDependency('lock');
      navigator.locks.request('idleshooter-save', { ifAvailable: true }, function (lock) {
        if (!lock) {
          if (Module['onSecondTab']) Module['onSecondTab']();
          return;
        }
        removeRunDependency('lock');
        return new Promise(function () {});  // held while the page lives
      });
    }
  }]);
})();
