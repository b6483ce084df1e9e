/* Access (users) database of the suite. Run by the set-up and the tests after
   CREATE DATABASE ... DEFAULT CHARACTER SET WIN1252. The LOGIN table is created and extended by
   the program itself at sign-in, so it is not here. */

create table USUARIOS (
  NOME_US          varchar(20) not null,
  /* The stored form of a password is 30 raw bytes of any value: no character set may touch it. */
  SENHA_US         varchar(30) character set octets,
  GRUPOS_US        varchar(500),
  NOME_COMPLETO_US varchar(100),
  EMAIL_US         varchar(100),
  constraint PK_USUARIOS primary key (NOME_US)
);

create table GRUPOS (
  CODIGO_GR varchar(10) not null,
  DESC_GR   varchar(60) not null,
  constraint PK_GRUPOS primary key (CODIGO_GR),
  constraint UQ_GRUPOS_DESC unique (DESC_GR)
);

/* Menu item names are compared without regard to letter case (the menu walk does the same). */
create table OPCOES (
  GRUPO_OP varchar(10) not null,
  OPCAO_OP varchar(60) not null collate WIN_PTBR,
  constraint PK_OPCOES primary key (GRUPO_OP, OPCAO_OP)
);

create table FILIAL_USUARIOS (
  USUARIO_FU varchar(20) not null,
  FILIAL_FU  varchar(10) not null,
  constraint PK_FILIAL_USUARIOS primary key (USUARIO_FU, FILIAL_FU)
);

create table GRUPOS_MENU_USUARIO (
  USUARIO_GM  varchar(20) not null,
  CODGRUPO_GM integer not null,
  DESC_GM     varchar(60),
  constraint PK_GRUPOS_MENU_USUARIO primary key (USUARIO_GM, CODGRUPO_GM)
);

create table OPCOES_MENU_USUARIO (
  USUARIO_OP    varchar(20) not null,
  GRUPO_MENU_OP integer not null,
  OPCAO_OP      varchar(60) not null,
  constraint PK_OPCOES_MENU_USUARIO primary key (USUARIO_OP, GRUPO_MENU_OP, OPCAO_OP)
);

create generator GEN_MENU_ID;

create table MENU (
  ID_MN        integer not null,
  NOME_MN      varchar(60),
  DESCRICAO_MN varchar(100),
  constraint PK_MENU primary key (ID_MN)
);

/* The scrambled path of the alternative main database (one row). */
create table BD_PRINCIPAL (
  ID_BD integer not null,
  SENHA blob sub_type 0,
  constraint PK_BD_PRINCIPAL primary key (ID_BD)
);

set term ^ ;

create trigger MENU_BI0 for MENU active before insert position 0
as
begin
  if (new.ID_MN is null or new.ID_MN = 0) then
    new.ID_MN = gen_id(GEN_MENU_ID, 1);
end^

set term ; ^
