// The transfer test's page: the server it was loaded from is the one it tests against.
Module.arguments = [window.location.origin];
Module.print = function (text) { console.log(text); };
Module.printErr = function (text) { console.warn(text); };
