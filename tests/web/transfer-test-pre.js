// The transfer test's page: the server it was loaded from is the one it tests against.
Module.arguments = [window.location.origin];
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };

// The browser's requests still under way, so the test can see that a transfer it has closed (on
// a time-out, a limit or a cancel) stopped the browser's request too. An aborted request ends
// with "loadend" as a finished one does.
Module.openRequests = 0;
(function () {
  var send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function () {
    Module.openRequests++;
    this.addEventListener("loadend", function () { Module.openRequests--; }, { once: true });
    return send.apply(this, arguments);
  };
})();
