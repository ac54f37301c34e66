// a folder that is in no layer
