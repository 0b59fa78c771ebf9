<?php
// Lists users; written against the PSR-12 style on purpose.
require_once 'Model/User.php';

$users = array(new User("ann"), new User('bob'));
foreach($users as $u){
    echo $u->getName() . "\n";
}
if ($users == null) echo "none";
