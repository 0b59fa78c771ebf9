import os, sys
import json


def load(path, unused=None):
    data = open(path).read()
    result = json.loads(data)
    l = 1
    return result


class reader:
    def read(self):
        try:
            return load(sys.argv[1])
        except:
            pass
        return undefined_name


def very_long_function_name_that_goes_on(argument_one, argument_two, argument_three, four):
    if argument_one:
        if argument_two:
            if argument_three:
                if four:
                    for x in range(10):
                        while x:
                            x -= 1
    return  None
