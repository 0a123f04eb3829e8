#!/usr/bin/env python3
"""Writes the symbols of the shell screens (title, guide, slide menu, tips, login window) into
assets/symbols/. Edit the layout here and run it again; the JSON files are committed."""
import json, os
A=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
NAVY='#0F2531'; ORANGE='#FF7A1A'; WHITE='#FFFFFF'; GREEN='#2ECC71'; RED='#E5484D'; SLATE='#1B3A4B'
def w(name, d):
    d={'name':name, **d}
    open(f'{A}/symbols/{name}.json','w').write(json.dumps(d, indent=1)+'\n')
def text(name, value, x, y, wd, h, size=18, color=WHITE, bold=False, align='center', **kw):
    t={'value':value,'w':wd,'h':h,'size':size,'color':color,'bold':bold,'align':align}; t.update(kw)
    c={'text':t,'x':x,'y':y}
    if name: c['name']=name
    return c
def rect(x,y,wd,h,fill,radius=0,stroke=None,sw=0,name=None,**kw):
    r={'x':x,'y':y,'w':wd,'h':h,'fill':fill}
    if radius: r['radius']=radius
    if stroke: r['stroke']=stroke; r['strokeWidth']=sw
    c={'rect':r}
    if name: c['name']=name
    c.update(kw); return c
def button(sym, label, wd=220, h=52, fill=ORANGE, color=WHITE, size=20):
    w(sym, {'frames':1,'children':[rect(0,0,wd,h,fill,radius=h/2,stroke='#40FFFFFF',sw=2), text(None,label,0,0,wd,h,size=size,color=color,bold=True)]})
def toggle(sym, label, wd=90, h=40):
    w(sym, {'frames':2,'labels':{'off':1,'on':2},'stops':[1,2],'children':[
        rect(0,0,wd,h,SLATE,radius=8,stroke='#60FFFFFF',sw=1,frames=[1,1]),
        rect(0,0,wd,h,ORANGE,radius=8,frames=[2,2]),
        text(None,label,0,0,wd,h,size=16,bold=True)]})
def backdrop(x=-240,y=-400,h=800,**kw):
    # Dims and blocks the whole stage under a window, so nothing below shows through or takes a tap.
    return rect(x,y,480,h,'#C8050D12',blocker=True,**kw)
PANEL='#FF0F2531'
os.makedirs(A+'/symbols',exist_ok=True); os.makedirs(A+'/art',exist_ok=True)

# --- title -------------------------------------------------------------------------------
button('TitleStartButton','START')
button('TitleGuideButton','HOW TO PLAY', fill=SLATE)
button('TitleExitButton','EXIT', wd=100, h=44, fill='#00000000', size=16)
button('TitleSkipButton','SKIP', wd=80, h=34, fill='#66000000', size=14)
w('SpinEmblem', {'frames':1,'children':[{'svg':'emblem.svg','x':-80,'y':-80,'w':160,'h':160}]})
rot=[0,51.74,102.986,153.712,189.863,207.684,225.318,242.776,260.048,277.142,294.06,310.791,327.336,343.713,359]
keys=[{'frame':i+1,'rotationY':r} for i,r in enumerate(rot)]+[{'frame':104,'rotationY':359}]
w('TitleSpin', {'frames':104,'stops':[27],'children':[{'name':'emblem_mc','symbol':'SpinEmblem','x':240,'y':400,'keys':keys}]})
w('TitleScreenController', {'frames':199,'labels':{'idle':199},'children':[
    {'svg':'title_bg.svg','x':-240,'y':-400,'w':480,'h':800,'name':'background_gfx'},
    {'name':'startAni_mc_153','symbol':'TitleSpin','x':-240,'y':-480,'frames':[20,199]},
    dict(text('title_txt','QUORVEL',-240,-330,480,70,size=56,bold=True),keys=[{'frame':1,'alpha':0,'y':-360},{'frame':30,'alpha':1,'y':-330}]),
    dict(text('tagline_txt','RUN FURTHER. BEAT THE CLOCK.',-240,-262,480,30,size=18,color='#FFD1B0'),keys=[{'frame':20,'alpha':0},{'frame':45,'alpha':1}]),
    dict({'name':'start_btn','symbol':'TitleStartButton','x':-110,'y':130},keys=[{'frame':1,'alpha':0},{'frame':50,'alpha':0},{'frame':70,'alpha':1}]),
    dict({'name':'instructions_btn','symbol':'TitleGuideButton','x':-110,'y':200},keys=[{'frame':1,'alpha':0},{'frame':60,'alpha':0},{'frame':80,'alpha':1}]),
    dict({'name':'exit_btn','symbol':'TitleExitButton','x':-50,'y':280},keys=[{'frame':1,'alpha':0},{'frame':70,'alpha':0},{'frame':90,'alpha':1}]),
    {'name':'skip_btn','symbol':'TitleSkipButton','x':140,'y':-390},
]})
# --- guide --------------------------------------------------------------------------------
pages=[('THE RUN','Pass the GPS test, then run. Each level asks you to get a set distance away from where it started - 150 m, then 300, 600, 1200 and 2400 m - before its clock runs out.'),
       ('SCORING','The radar shows three rings. Reach a third of the distance, two thirds and the whole of it to score each ring. Points triple from level to level.'),
       ('BONUS STAR','Every level hides one star due north, south, east or west of its start. Tap the zoom button to look at it, then run into its square to collect it.'),
       ('PLAY FAIR','Run, don\'t walk or drive. Three windows of slow or fast readings in a row end the run. Watch the traffic and stay safe.')]
pictures=['guide_run.svg','guide_scoring.svg','guide_star.svg','guide_fair.svg']
kids=[backdrop(), rect(-220,-300,440,560,PANEL,radius=16,stroke=ORANGE,sw=3,blocker=True)]
for i,(h,b) in enumerate(pages):
    fr=[1,19] if i==0 else ([20,39] if i==1 else ([40,60] if i==2 else [61,61]))
    kids.append(dict(text(None,h,-200,-284,400,40,size=28,bold=True,color=ORANGE),frames=fr))
    kids.append(dict(text(None,b,-190,-238,380,136,size=18,align='left',multiline=True),frames=fr))
    kids.append({'svg':pictures[i],'x':-190,'y':-96,'w':380,'h':200,'frames':fr})
for i in range(4): kids.append({'name':f'page{i+1}_btn','symbol':f'GuidePage{i+1}Button','x':-200+i*100,'y':124})
kids.append({'name':'close_btn','symbol':'GuideCloseButton','x':-70,'y':186})
for i in range(4): toggle(f'GuidePage{i+1}Button',str(i+1))
button('GuideCloseButton','CLOSE',wd=140,h=46)
w('GuideScreenController',{'frames':61,'labels':{'page1':1,'page2':20,'page3':40,'page4':61},'children':kids})
# --- update, gps error --------------------------------------------------------------------
button('UpdateButton','UPDATE NOW',wd=240)
w('UpateScreenController',{'frames':1,'children':[
    {'svg':'title_bg.svg','x':0,'y':0,'w':480,'h':800},
    rect(40,260,400,280,PANEL,radius=16,stroke=ORANGE,sw=3,blocker=True),
    text(None,'NEW VERSION',40,290,400,40,size=30,bold=True,color=ORANGE),
    text(None,'This version of Quorvel is out of date. Get the new one from the store to keep playing.',70,340,340,100,size=19,multiline=True),
    {'name':'update_btn','symbol':'UpdateButton','x':120,'y':460}]})
button('GPSErrorExitButton','EXIT',wd=160)
w('GPSErrorScreen',{'frames':1,'children':[
    {'svg':'title_bg.svg','x':0,'y':0,'w':480,'h':800},
    rect(40,260,400,280,PANEL,radius=16,stroke=RED,sw=3,blocker=True),
    text(None,'GPS IS OFF',40,290,400,40,size=30,bold=True,color=RED),
    text(None,'Quorvel needs your location to play. Switch location on in your phone\'s settings and start the game again.',70,340,340,110,size=19,multiline=True),
    {'name':'exit_btn','symbol':'GPSErrorExitButton','x':160,'y':470}]})
# --- slide menu ---------------------------------------------------------------------------
def mbutton(sym,label,fill=SLATE):
    button(sym,label,wd=300,h=54,fill=fill,size=20)
mbutton('MenuGuideButton','HOW TO PLAY'); mbutton('MenuRestartButton','RESTART',fill=ORANGE); mbutton('MenuStopButton','STOP RUN',fill=RED)
mbutton('MenuExitButton','EXIT'); mbutton('MenuWebsiteButton','WEB SITE'); mbutton('MenuFollowButton','FOLLOW US')
# The handle is the touch target of two strips: the upper one is the stage's bottom strip while
# the menu is closed (y 750), the lower one the stage's top strip while it is open (y -50). The
# arrow clip draws the one strip of its state (bar, arrow and caption), so a drag shows a single
# strip; its flip tweens slide the strip in and bring the clip back to y 0.
def strip(y, arrow):
    return [rect(-240,y,480,50,'#FF0F2531'),rect(-240,y if y==0 else y+47,480,3,ORANGE),
            {'polygon':{'points':arrow,'fill':WHITE}},
            text(None,'MENU',60,y,160,50,size=14,color='#A0FFFFFF',align='right',bold=True)]
w('MenuArrow',{'frames':2,'labels':{'up':1,'down':2},'stops':[1,2],'children':[
    *[dict(c,frames=[1,1]) for c in strip(0,[-14,33,0,19,14,33])],
    *[dict(c,frames=[2,2]) for c in strip(50,[-14,69,0,83,14,69])]]})
w('MenuSliderHandle',{'frames':1,'children':[rect(0,0,480,100,'#00000000',blocker=True)]})
mkids=[rect(0,50,480,800,'#FF0F2531',blocker=True),
       {'svg':'emblem.svg','x':200,'y':128,'w':80,'h':80},
       text(None,'QUORVEL',0,214,480,40,size=28,bold=True),
       {'name':'menuSlider_btn','symbol':'MenuSliderHandle','x':0,'y':0},
       {'name':'menuSliders_mc','symbol':'MenuArrow','x':240,'y':0,'mouseEnabled':False}]
# Which buttons each state shows: pregame (frames 1-19) and nostop (36) all but stop; withstop
# (20-35) all six. The column closes up where stop is missing, so no state shows a gap.
order=[('instructions_btn','MenuGuideButton'),('restartGame_btn','MenuRestartButton'),('stopGame_btn','MenuStopButton'),
       ('website_btn','MenuWebsiteButton'),('follow_btn','MenuFollowButton'),('exit_btn','MenuExitButton')]
STEP=68
def column(with_stop):
    names=[n for n,_ in order if with_stop or n!='stopGame_btn']
    top=500-(len(names)*STEP-14)//2+40
    return {n:top+i*STEP for i,n in enumerate(names)}
full,short=column(True),column(False)
for n,sym in order:
    y_short=short.get(n,full[n])
    keys=[{'frame':1,'x':90,'y':y_short},{'frame':19,'x':90,'y':y_short},
          {'frame':20,'x':90,'y':full[n]},{'frame':35,'x':90,'y':full[n]},{'frame':36,'x':90,'y':y_short}]
    if n=='stopGame_btn':
        for k in keys: k['visible']=k['frame'] in (20,35)
    mkids.append({'name':n,'symbol':sym,'x':90,'y':y_short,'keys':keys})
w('MenuScreen',{'frames':36,'labels':{'pregame':1,'withstop':20,'nostop':36},'children':mkids})
# --- tips overlay -------------------------------------------------------------------------
tips={'myrank':('YOUR STANDING','Your rank, score, trophies and stars for this month are at the top. Scroll the list below to see the month\'s top players, and tap one to open the profile.'),
      'profile':('PLAYER PROFILE','Every finished run is kept here with the map of where it went. Use the arrows to go through past games.')}
ik=[{'name':'infoScreenClose_btn','symbol':'InfoCloseButton','x':330,'y':560,'keys':[{'frame':1,'visible':False},{'frame':2,'visible':True}]}]
# A tip is a card over the screen, not a window: the play button and the list rows under it stay
# live and turn it off, so only the card itself takes touches.
ik.insert(0, rect(44,388,400,240,'#70000000',radius=16,frames=[15,45]))
ik.insert(1, rect(40,380,400,240,PANEL,radius=16,stroke=ORANGE,sw=3,frames=[15,44],blocker=True))
ik.insert(2, dict(text(None,tips['myrank'][0],60,395,360,36,size=24,bold=True,color=ORANGE),frames=[15,29]))
ik.insert(3, dict(text(None,tips['myrank'][1],60,440,360,120,size=18,multiline=True,align='left'),frames=[15,29]))
ik.insert(4, dict(text(None,tips['profile'][0],60,395,360,36,size=24,bold=True,color=ORANGE),frames=[30,44]))
ik.insert(5, dict(text(None,tips['profile'][1],60,440,360,120,size=18,multiline=True,align='left'),frames=[30,44]))
ik.insert(6, dict(rect(40,380,400,240,PANEL,radius=16,stroke=GREEN,sw=3,blocker=True),frames=[45,45]))
ik.insert(7, dict(text(None,'KEEP RUNNING',60,395,360,36,size=24,bold=True,color=GREEN),frames=[45,45]))
# Each tip shows the thing it talks about beside its close button.
ik.insert(8, {'svg':'rank_meter_dial.svg','x':64,'y':548,'w':115,'h':60,'frames':[15,29]})
ik.insert(9, {'svg':'guide_run.svg','x':64,'y':548,'w':114,'h':60,'frames':[30,44]})
button('InfoCloseButton','GOT IT',wd=100,h=40,size=16)
w('InfoScreenController',{'frames':45,'labels':{'off':1,'myrank':15,'profile':30},'children':ik})
# (the player menu and the rank screen: tools/make_standing_symbols.py)
# --- login window ------------------------------------------------------------------------
button('LoginCloseButton','X',wd=44,h=44,fill=SLATE)
button('LoginButton','LOG IN',wd=200,h=50)
button('LoginRegisterButton','NEW PLAYER',wd=196,h=40,fill=SLATE,size=14)
button('LoginRecoverButton','FORGOT PASSWORD',wd=196,h=40,fill=SLATE,size=14)
def field(name, value, x, y, password=False, email=False):
    kind={'email':True} if email else {}
    return [rect(x,y,360,44,WHITE,radius=6),
            text(name,value,x+8,y,344,44,size=20,color=NAVY,align='left',input=True,password=password,restrict='^ ',maxChars=80,**kind)]
w('LoginScreenController',{'frames':1,'children':[
    backdrop(),
    rect(-220,-250,440,440,PANEL,radius=16,stroke=ORANGE,sw=3,blocker=True),
    text(None,'LOG IN',-200,-230,400,40,size=28,bold=True,color=ORANGE),
    text(None,'E-MAIL',-180,-170,360,24,size=15,align='left',color='#C0FFFFFF'),
    *field('txt_username','your@email.com',-180,-144,email=True),
    text(None,'PASSWORD',-180,-90,360,24,size=15,align='left',color='#C0FFFFFF'),
    *field('txt_password','password',-180,-64,password=True),
    text('status_txt','',-200,-10,400,30,size=16,color='#FFD1B0'),
    {'name':'loginScreenLogin_btn','symbol':'LoginButton','x':-100,'y':30},
    {'name':'register_btn','symbol':'LoginRegisterButton','x':-202,'y':110},
    {'name':'recover_btn','symbol':'LoginRecoverButton','x':6,'y':110},
    {'name':'windowClose_btn','symbol':'LoginCloseButton','x':160,'y':-240}]})
# The registration and recovery windows' symbols are authored by hand in assets/symbols/.
