<?php
class User
{
    private $name;
    function __construct($name) { $this->name = $name; }
    public function getName()
    {
        return $this->name ;
    }
    public function get_display_name() {
        return ucfirst($this->name);
    }
}

echo "User model loaded, and this line goes on and on until it is well past the line length that PSR-12 allows.\n";
