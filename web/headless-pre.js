// headless.js is the game's headless run under node: its arguments are those of
// `idleshooter --headless`, unless they name another mode themselves.
Module['arguments'] = (function () {
  var args = process.argv.slice(2);
  var modes = ['--headless', '--screenshot', 'script', 'save', '--help', '-h', '--version'];
  var named = args.some(function (a) { return modes.indexOf(a) >= 0 || a.indexOf('--screenshot=') === 0; });
  return named ? args : ['--headless'].concat(args);
})();
